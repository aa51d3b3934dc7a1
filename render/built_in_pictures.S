// Embeds the raw picture files. C symbols carry a leading underscore on
// 32-bit Windows; WebAssembly objects want a section and a size per symbol.
#if defined(_WIN32) && defined(__i386__)
#define SYMBOL(name) _##name
#else
#define SYMBOL(name) name
#endif

#if defined(__wasm__)
#define PICTURE(name, file)     \
  .section .rodata.name, "", @; \
  .globl name;                  \
  .balign 64;                   \
  name:                         \
  .incbin file;                 \
  .size name, 786432
#else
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
#endif

PICTURE(kelvoPicture0, "picture0.bgra")
PICTURE(kelvoPicture1, "picture1.bgra")
PICTURE(kelvoPicture2, "picture2.bgra")

#if defined(__ELF__)
  .section .note.GNU-stack, "", %progbits
#endif
