// The setup dialog's resource and control ids, read both by the dialog
// template (resources/kelvo.rc: a resource compiler takes #defines only) and
// by the code that shows the dialog and handles its commands.
#pragma once

#define KELVO_SETUP_DIALOG 101
#define KELVO_ICON 103

#define KELVO_ID_OK 1
#define KELVO_ID_CANCEL 2
#define KELVO_ID_ABOUT 3
// The four picture choices, in this order.
#define KELVO_ID_KELVO 1003
#define KELVO_ID_CHECKERS 1004
#define KELVO_ID_NORVA_LOGO 1005
#define KELVO_ID_CYCLE_IMAGES 1006
// The dots that letter NORVA, one id each from the first to the last.
#define KELVO_ID_FIRST_DOT 1007
#define KELVO_ID_LAST_DOT 1031
