#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pirwen/rules.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

TEST(Rules, TitleComesFromTheExecutableName) {
    const Rows rows = {
        {"/usr/bin/Pirwen", "Pirwen"},
        {"/opt/my.tool.exe", "my"},
        {"ABC.EXE", "Abc"},
        {"/x/Sample.exe", "Sample"},
        {"/x/pirwen", "pirwen"},
        {"/x/.hidden", ""},
        {"/x/\xC3\x89T\xC3\x89.bin", "\xC3\x89t\xC3\xA9"},                // ÉTÉ gives Été
        {"\xC5\xBD\xC3\x85\xC5\xBD\xC5\x81", "\xC5\xBD\xC3\xA5\xC5\xBE\xC5\x82"},  // ŽÅŽŁ gives Žåžł
        {"\xCE\xA3\xCE\xA9\xCE\xA3", "\xCE\xA3\xCF\x89\xCF\x83"},       // ΣΩΣ gives Σωσ
        {"\xD0\x9F\xD0\x98\xD0\xA0", "\xD0\x9F\xD0\xB8\xD1\x80"},       // ПИР gives Пир
        {"A\xFF" "B\xC3", "A\xFF" "b\xC3"},                              // stray bytes stay
    };
    for (const auto& [path, title] : rows) EXPECT_EQ(pirwen::rules::ApplicationTitle(path), title) << path;
#ifdef _WIN32
    EXPECT_EQ(pirwen::rules::ApplicationTitle("C:\\Program Files\\Pirwen\\TOOL.EXE"), "Tool");
#else
    EXPECT_EQ(pirwen::rules::ApplicationTitle("/x/TOOL\\B.EXE"), "Tool\\b");
#endif
}

TEST(Rules, PeriodIsAppendedAfterCharactersAboveThePoint) {
    const Rows rows = {
        {"Floating point overflow", "Floating point overflow."},
        {"ends in a period.", "ends in a period."},
        {"ends in a parenthesis)", "ends in a parenthesis)"},
        {"ends in a space ", "ends in a space "},
        {"ends in a minus-", "ends in a minus-"},
        {"ends in a slash/", "ends in a slash/."},
        {"ends in a zero 0", "ends in a zero 0."},
        {"", ""},
        {"\xC3\xA9", "\xC3\xA9."},  // é: several bytes, always a period
        {"tab\t", "tab\t"},
    };
    for (const auto& [message, shown] : rows) EXPECT_EQ(pirwen::rules::WithClosingPeriod(message), shown);
}

TEST(Rules, StartupFailureText) {
    EXPECT_EQ(pirwen::rules::StartupFailureText("EConvertError", "Pirwen", 0x1A2B, "ends."),
              "Exception EConvertError in module Pirwen at 0000000000001A2B.\nends.\n");
    EXPECT_EQ(pirwen::rules::StartupFailureText("Exception", "Pirwen", 0, ""),
              "Exception Exception in module Pirwen at 0000000000000000.\n\n");
    EXPECT_EQ(pirwen::rules::StartupFailureText("EOverflow", "my.exe", 0xFEDCBA9876543210, "Floating point overflow"),
              "Exception EOverflow in module my.exe at FEDCBA9876543210.\nFloating point overflow.\n");
}

}  // namespace
