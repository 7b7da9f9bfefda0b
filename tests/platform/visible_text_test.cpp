#include "platform/visible_text.h"

#include <gtest/gtest.h>

using platform::visibleText;

namespace {

// Texts from files shown in a question stay on one line and hide nothing.
TEST(VisibleText, ControlsAndInvisibleCharactersShowAndLongTextsAreCut) {
    const struct {
        std::string text;
        std::size_t max;
        std::string shown;
    } cases[] = {
        {"roads.shp", 0, "roads.shp"},
        {"a\r\nb\tc\x7f", 0, "a␍␊b␉c␡"},
        {std::string("nul\0end", 7), 0, "nul␀end"},
        {"Grüße", 0, "Grüße"},
        {"x\u202ey\u2028z\u200b\ufeff", 0, "x<U+202E>y<U+2028>z<U+200B><U+FEFF>"},
        {"\xc2\x85|\xe9t\xe9", 0, "<U+0085>|<xE9>t<xE9>"},
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcde…"},
        {"ääääääää", 4, "äää…"},
        {"ab\u202e", 6, "ab<U+…"},
        // Characters that draw as blanks: a name of them looks empty or like another name.
        {"\u3164|\u115f|\uffa0|\u2800|\u2000|\u200a|\u3000| ", 0,
         "<U+3164>|<U+115F>|<U+FFA0>|<U+2800>|<U+2000>|<U+200A>|<U+3000>| "},
        // Up to four combining marks stay on their letter (Vietnamese "ệ" has two); more are shown
        // by number.
        {"e\u0323\u0302t", 0, "e\u0323\u0302t"},
        {"a\u0301\u0301\u0301\u0301\u0301\u0301b", 0, "a\u0301\u0301\u0301\u0301<U+0301><U+0301>b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(visibleText(c.text, c.max), c.shown) << c.text;
}

} // namespace
