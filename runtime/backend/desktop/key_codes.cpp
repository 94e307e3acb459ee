/*
 * Translates GDK key values into key codes and typed characters by two independent lookups without
 * shared state. A key code names the key, so "a" and "A" give the same one, while the character
 * keeps the difference. Either result can be 0 on its own: arrows have a code but no character,
 * and "ö" has a character but no code.
 */
#include "runtime/backend/desktop/key_codes.h"

#include <gdk/gdk.h>

namespace rt {

unsigned keyCodeFor(unsigned kv) {
    // GDK numbers letters and digits consecutively, so an offset is enough: "c" is 2 past "a" and
    // gives 67, and so does "C".
    if (kv >= GDK_KEY_a && kv <= GDK_KEY_z) return kv - GDK_KEY_a + 65;
    if (kv >= GDK_KEY_A && kv <= GDK_KEY_Z) return kv - GDK_KEY_A + 65;
    if (kv >= GDK_KEY_0 && kv <= GDK_KEY_9) return kv - GDK_KEY_0 + 48;
    // Keypad digits get codes of their own, 96 to 105. With Num Lock off the same keys arrive as
    // KP_Left, KP_Home and so on, which the switch treats like the main keys.
    if (kv >= GDK_KEY_KP_0 && kv <= GDK_KEY_KP_9) return kv - GDK_KEY_KP_0 + 96;
    // F1 to F12 give 112 to 123; higher function keys end up at 0.
    if (kv >= GDK_KEY_F1 && kv <= GDK_KEY_F12) return kv - GDK_KEY_F1 + 112;
    switch (kv) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        return 13;
    case GDK_KEY_Escape:
        return 27;
    case GDK_KEY_BackSpace:
        return 8;
    case GDK_KEY_Tab:
    // On X11 Shift+Tab arrives as ISO_Left_Tab, so it must share the code of Tab.
    case GDK_KEY_ISO_Left_Tab:
        return 9;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
        return 32;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        return 37;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        return 38;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        return 39;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        return 40;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
        return 16;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
        return 17;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    // With Shift held, many X keymaps report the Alt key as Meta.
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
        return 18;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
        return 46;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert:
        return 45;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
        return 36;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
        return 35;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
        return 33;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
        return 34;
    case GDK_KEY_Caps_Lock:
        return 20;
    case GDK_KEY_Pause:
        return 19;
    case GDK_KEY_KP_Multiply:
        return 106;
    case GDK_KEY_KP_Add:
        return 107;
    case GDK_KEY_KP_Subtract:
        return 109;
    case GDK_KEY_KP_Decimal:
        return 110;
    case GDK_KEY_KP_Divide:
        return 111;
    // From here on each pair is the plain and the shifted symbol of one US layout key, so ";" and
    // ":" both give 186.
    case GDK_KEY_semicolon:
    case GDK_KEY_colon:
        return 186;
    case GDK_KEY_equal:
    case GDK_KEY_plus:
        return 187;
    case GDK_KEY_comma:
    case GDK_KEY_less:
        return 188;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
        return 189;
    case GDK_KEY_period:
    case GDK_KEY_greater:
        return 190;
    case GDK_KEY_slash:
    case GDK_KEY_question:
        return 191;
    case GDK_KEY_grave:
    case GDK_KEY_asciitilde:
        return 192;
    case GDK_KEY_bracketleft:
    case GDK_KEY_braceleft:
        return 219;
    case GDK_KEY_backslash:
    case GDK_KEY_bar:
        return 220;
    case GDK_KEY_bracketright:
    case GDK_KEY_braceright:
        return 221;
    case GDK_KEY_apostrophe:
    case GDK_KEY_quotedbl:
        return 222;
    default:
        break;
    }
    // Shifted digits on a US layout still report the digit key.
    static const unsigned shiftedDigits[] = {
        GDK_KEY_parenright, GDK_KEY_exclam,      GDK_KEY_at,        GDK_KEY_numbersign, GDK_KEY_dollar,
        GDK_KEY_percent,    GDK_KEY_asciicircum, GDK_KEY_ampersand, GDK_KEY_asterisk,   GDK_KEY_parenleft};
    // The index is the digit, so the order of the table matters: ")" stands first for 0, and "!"
    // at index 1 gives 49.
    for (unsigned i = 0; i < 10; ++i)
        if (kv == shiftedDigits[i]) return 48 + i;
    return 0;
}

// Keys with control characters are answered from the switch; the rest go through GDK's Unicode
// conversion, which depends on Shift through the key value: "a" gives 97 and "A" gives 65.
unsigned charCodeFor(unsigned kv) {
    switch (kv) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        return 13;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
        return 9;
    case GDK_KEY_BackSpace:
        return 8;
    case GDK_KEY_Escape:
        return 27;
    case GDK_KEY_Delete:
        return 127;
    default:
        break;
    }
    guint32 u = gdk_keyval_to_unicode(kv);
    // GDK returns 0 for keys without a character. Any other control character is reduced to 0 too,
    // so callers see either a known control key or printable text.
    return u < 0x20 ? 0 : u;
}

} // namespace rt
