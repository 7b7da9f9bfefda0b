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
    };
    for (const auto& c : cases)
        EXPECT_EQ(visibleText(c.text, c.max), c.shown) << c.text;
}

} // namespace
