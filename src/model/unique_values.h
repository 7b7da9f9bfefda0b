#pragma once
// Distinct values of a field: an ordered store of texts under unique keys, and the text key that
// orders values of any field type when keys are compared byte by byte.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace model {

// Texts in the order their keys were first added; a second add of a key is ignored and the first
// text stays. Keys are compared exactly (byte by byte) or with letter case ignored (both keys
// upper-cased per character, UTF-8 aware, as the script engine's UCase does).
class UniqueValueStore {
public:
    enum class Keys { Exact, IgnoreCase };
    explicit UniqueValueStore(Keys keys = Keys::Exact) : keys_(keys) {}

    // False (nothing changed) when the key is already present.
    bool add(const std::string& key, const std::string& item);
    bool contains(const std::string& key) const;
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // Items 0..size()-1 in order of insertion.
    const std::string& item(std::size_t i) const { return items_[i]; }
    const std::vector<std::string>& items() const { return items_; }
    void clear();

private:
    std::string keyOf(const std::string& key) const;

    Keys keys_;
    std::vector<std::string> items_;
    std::unordered_map<std::string, std::size_t> index_;
};

// The sort key of a field value as the table shows it (GetDbfFieldText), for byte-wise comparison:
//  - a date: a text with "/", without the locale's decimal separator, that the shown-date parser
//    reads (day first): yyyymmdd;
//  - a number: a text that is numeric once its blanks are trimmed. Non-negative numbers are "-"
//    followed by the number with 20 integer digits (zero-padded) and 15 decimals; negative numbers
//    are "+" followed by the nines' complement of the digits of their magnitude in that form, so
//    that every number key has one width and the byte order of the keys is the numeric order
//    ("+" sorts before "-": negatives first, the largest magnitude first); a magnitude of 1e20 or
//    more, too wide for the 20 digits, takes the same width as ":", a three-digit exponent and its
//    significant digits, which sorts after every smaller magnitude;
//  - anything else: the value itself, untrimmed.
// One width for every number keeps keys joined field after field aligned.
std::string ValueSortKey(std::string_view value);
// The yyyymmdd of a shown date (read day first by the table's shown-date parser); false when the
// text reads as no date.
bool ShownDateKey(const std::string& text, std::string& key);
// The name the query windows use for the same key.
inline std::string BuildUniqueSortKeys(std::string_view value) {
    return ValueSortKey(value);
}

} // namespace model
