// Embeds the raw picture files. C symbols carry a leading underscore on
// 32-bit Windows.
#if defined(_WIN32) && defined(__i386__)
#define SYMBOL(name) _##name
#else
#define SYMBOL(name) name
#endif

#if defined(_WIN32)
  .section .rdata, "dr"
#else
  .section .rodata
#endif

#define PICTURE(name, file) \
  .globl SYMBOL(name);      \
  .balign 64;               \
  SYMBOL(name):             \
  .incbin file

PICTURE(kelvoPicture0, "picture0.bgra")
PICTURE(kelvoPicture1, "picture1.bgra")
PICTURE(kelvoPicture2, "picture2.bgra")

#if defined(__ELF__)
  .section .note.GNU-stack, "", %progbits
#endif
