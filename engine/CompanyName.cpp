#include "engine/CompanyName.h"

#include "base/Cp932Text.h"

#include <array>
#include <utility>

namespace quorrel {

namespace {

// Bracketed legal forms written out; the spaces of either width go after them, so that a space
// between a form and the name cannot keep them apart. Texts are cp932.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kReplacements{{
    {"\x81\x69\x97\x4C\x81\x6A", "\x97\x4C\x8C\xC0\x89\xEF\x8E\xD0"},                 // (有) 有限会社
    {"\x81\x69\x8A\x94\x81\x6A", "\x8A\x94\x8E\xAE\x89\xEF\x8E\xD0"},                 // (株) 株式会社
    {"\x81\x69\x8D\x87\x81\x6A", "\x8D\x87\x93\xAF\x89\xEF\x8E\xD0"},                 // (合) 合同会社
    {"\x81\x69\x93\xAF\x81\x6A", "\x8D\x87\x93\xAF\x89\xEF\x8E\xD0"},                 // (同) 合同会社
    {"\x81\x69\x88\xE3\x81\x6A", "\x88\xE3\x97\xC3\x96\x40\x90\x6C"},                 // (医) 医療法人
    {"\x81\x69\x8A\x77\x81\x6A", "\x8A\x77\x8D\x5A\x96\x40\x90\x6C"},                 // (学) 学校法人
    {"\x81\x69\x93\xC6\x81\x6A", "\x93\xC6\x97\xA7\x8D\x73\x90\xAD\x96\x40\x90\x6C"}, // (独) 独立行政法人
    {"\x81\x69\x95\xD9\x81\x6A", "\x95\xD9\x8C\xEC\x8E\x6D\x96\x40\x90\x6C"},         // (弁) 弁護士法人
    {"\x81\x69\x96\xBC\x81\x6A", "\x8D\x87\x96\xBC\x89\xEF\x8E\xD0"},                 // (名) 合名会社
    {"\x81\x69\x88\xEA\x8D\xE0\x81\x6A", "\x88\xEA\x94\xCA\x8D\xE0\x92\x63\x96\x40\x90\x6C"}, // (一財)
    {"\x81\x69\x88\xEA\x8E\xD0\x81\x6A", "\x88\xEA\x94\xCA\x8E\xD0\x92\x63\x96\x40\x90\x6C"}, // (一社)
    {"\x81\x69\x93\xC1\x94\xF1\x81\x6A",
     "\x93\xC1\x92\xE8\x94\xF1\x89\x63\x97\x98\x8A\x88\x93\xAE\x96\x40\x90\x6C"}, // (特非) 特定非営利活動法人
}};

} // namespace

std::string NormaliseCompanyName(std::string_view name) {
    std::string text(name);
    for (const auto& [abbreviation, written] : kReplacements) {
        text = cp932::ReplaceAll(text, abbreviation, written);
    }
    return cp932::Trim(WithoutSpaces(text));
}

std::string WithoutSpaces(std::string_view name) {
    return cp932::ReplaceAll(cp932::ReplaceAll(name, "\x81\x40", ""), " ", "");
}

} // namespace quorrel
