// The settings file, its JSON reader and the machine policy, on an in-memory registry.
#include <gtest/gtest.h>

#include "tabrix/settings/JsonValue.h"
#include "tabrix/settings/MachinePolicy.h"
#include "tabrix/settings/SettingsImport.h"
#include "tests/support/TempPrefix.h"
#include "tests/tabrix/FakeRegistry.h"

namespace kv::test {
namespace {

// The same model key the screen tests use, here in both hives.
constexpr const char* kModel = "SOFTWARE\\KAVRO\\Corvane\\Setting\\VT-R700A";
// Short names for the two hives in the Put and Peek calls.
constexpr RegistryHive M = RegistryHive::LOCAL_MACHINE;
constexpr RegistryHive U = RegistryHive::CURRENT_USER;

// Each helper fills only its own part of the value and leaves the other part zero or empty.
RegistryValue Dword(uint32_t v) { return {REG_TYPE_DWORD, v, {}}; }
RegistryValue Text(const std::string& t) { return {REG_TYPE_SZ, 0, t}; }

TEST(JsonReaderTest, RefusesEverythingThatIsNotStrictJson) {
  const struct {
    const char* text;
    const char* fault;
  } kBad[] = {
      {"", "empty document"},
      {"{\"a\": 1,}", "expected a member name"},
      {"[1, 2,]", "unexpected character"},
      {"{\"a\": 1} x", "unexpected text after the end"},
      {"{\"a\": 1, \"a\": 2}", "member named twice"},
      {"{\"a\": 01}", "leading zero"},
      {"{\"a\": NaN}", "unexpected character"},
      {"{\"a\": 1e999}", "number out of range"},
      {"// note\n{}", "unexpected character"},
      {"{\"a\": \"x\ty\"}", "control character"},
      {"{\"a\": \"\\ud800\"}", "lone high surrogate"},
      {"{\"a\": \"\\q\"}", "unknown escape"},
      {"{\"a\": [1, 2", "cut short"},
      {"{\"a\": tru}", "unknown word"},
      {"{\n  \"a\": -}", "line 2, column 9"},
  };
  for (const auto& c : kBad) {
    CJsonValue v;
    std::string error;
    EXPECT_FALSE(CJsonValue::Parse(c.text, &v, &error)) << c.text;
    EXPECT_NE(error.find(c.fault), std::string::npos) << c.text << " -> " << error;
  }
  // MAX_DEPTH+1 opening brackets with nothing after them must fail for depth, not with "cut
  // short". So the depth limit is checked before the reader runs out of input.
  std::string deep(CJsonValue::MAX_DEPTH + 1, '[');
  CJsonValue v;
  std::string error;
  EXPECT_FALSE(CJsonValue::Parse(deep, &v, &error));
  EXPECT_NE(error.find("nested too deep"), std::string::npos);
}

TEST(JsonReaderTest, WhatItWritesReadsBackTheSame) {
  CJsonValue doc = CJsonValue::Object();
  // A quote, a backslash, a raw tab and a 0x01 control byte are written here; the reader refuses
  // the last two when they appear raw, so Write has to escape them for the round trip to work.
  doc.Set("text", CJsonValue::String("quote \" back \\ tab \t nul \x01 \xC3\xA9"));
  // -9007199254740993 is one beyond 2^53 in size, which a double cannot hold exactly, so Integer
  // has to keep it as an integer.
  doc.Set("big", CJsonValue::Integer(-9007199254740993LL));
  // This double needs 17 significant digits to read back as the same value.
  doc.Set("ratio", CJsonValue::Number(1.0070000000000001));
  CJsonValue list = CJsonValue::Array();
  list.Append(CJsonValue::Bool(false));
  list.Append(CJsonValue());
  doc.Set("list", std::move(list));
  CJsonValue back;
  std::string error;
  ASSERT_TRUE(CJsonValue::Parse(doc.Write(), &back, &error)) << error;
  EXPECT_EQ(back, doc);
  // The escaped é decodes to two UTF-8 bytes, and the surrogate pair joins into one four-byte
  // character.
  ASSERT_TRUE(CJsonValue::Parse("\"\\u00e9\\ud83d\\ude00\"", &back, &error)) << error;
  EXPECT_EQ(back.AsString(), "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(SettingRulesTest, KeepTheRangesOfThePages) {
  const struct {
    const char* name;
    RegistryValue value;
    bool ok;
  } kCases[] = {
      {"DblClick", Dword(8), true},          {"DblClick", Dword(64), true},
      {"DblClick", Dword(7), false},         {"DblClick", Dword(65), false},
      {"DblClickInterval", Dword(300), true}, {"DblClickInterval", Dword(1001), false},
      {"SingleClick", Dword(33), false},     {"OSDmode", Dword(0xFFFFFFFF), true},
      {"OSDmode", Dword(3), false},          {"RotationAngle", Dword(270), true},
      {"RotationAngle", Dword(45), false},   {"PenButon", Dword(0x101), true},
      {"PenButon", Dword(0x201), false},     {"PenButon", Dword(0x10001), false},
      {"InputMode", Dword(0x22), false},     {"InputMode", Dword(0x21), true},
      {"InputMode", Dword(0x12), true},      {"InputMode", Dword(0x103), false},
      {"CalibShortKey", Text("F12"), true},  {"CalibShortKey", Text("F13"), false},
      {"CalibShortKey", Text("7"), true},    {"CalibShortKey", Text("AB"), false},
      {"CalibShortKey", Dword(65), false},   {"LogFileName", Text("a\nb"), false},
      {"LogFileName", Text(std::string(255, 'x')), false},
  };
  // Every named rule must exist, and Check must agree with the expected answer.
  for (const auto& c : kCases) {
    const SettingRule* rule = CSettingRules::Find(c.name);
    ASSERT_NE(rule, nullptr) << c.name;
    EXPECT_EQ(CSettingRules::Check(*rule, c.value, nullptr), c.ok) << c.name << " " << c.value.m_uDword;
  }
  // Every rule is checked against its store row. TEXT and HOT_KEY rules must match TEXT rows, and
  // no rule may govern a DESKTOP-scope row.
  size_t count = 0;
  const SettingRule* rules = CSettingRules::Rules(&count);
  for (size_t i = 0; i < count; ++i) {
    const SettingRow& row = SettingsStore::Row(rules[i].m_id);
    const bool textKind = rules[i].m_kind == RuleKind::TEXT || rules[i].m_kind == RuleKind::HOT_KEY;
    EXPECT_EQ(row.m_type == SettingType::TEXT, textKind) << row.m_pszName;
    EXPECT_NE(row.m_scope, SettingScope::DESKTOP) << row.m_pszName;
  }
}

TEST(MachinePolicyTest, JunkWrittenByHandIsIgnoredAndLogged) {
  CFakeRegistry registry;
  // A text InputMode and a DblClick of 500, above the 64 limit, are both dropped. Only the
  // RotationAngle of 180 survives.
  registry.Put(M, CMachinePolicy::POLICY_KEY, "InputMode", Text("Pen"));
  registry.Put(M, CMachinePolicy::POLICY_KEY, "DblClick", Dword(500));
  registry.Put(M, CMachinePolicy::POLICY_KEY, "RotationAngle", Dword(180));
  std::vector<std::string> log;
  CMachinePolicy policy = CMachinePolicy::Load(registry, [&](const std::string& l) { log.push_back(l); });
  ASSERT_EQ(policy.Entries().size(), 1u);
  // The lookup ignores case, so "rotationangle" finds the RotationAngle entry.
  EXPECT_TRUE(policy.IsLocked("rotationangle"));
  EXPECT_FALSE(policy.IsLocked("InputMode"));
  // Each dropped value logs one line, and DblClick's line comes first.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("DblClick ignored"), std::string::npos) << log[0];
}

TEST(SettingsImportTest, AFailedWriteUndoesEveryEarlierOne) {
  CTempPrefix prefix;
  CFakeRegistry registry;
  // The existing machine value is 20. After the refused import it must be 20 again, not the 40
  // from the file.
  registry.Put(M, kModel, "DblClick", Dword(20));
  // The machine hive is written first and takes it; the user's hive then refuses.
  registry.SetReadOnly(U, true);
  // Both hives are imported from one text, the machine hive first.
  CSettingsImport import(registry, prefix.Paths());
  std::string message;
  const char* text =
      "{\"schema\": 1, \"machine\": {\"models\": {\"VT-R700A\": {\"DblClick\": 40, \"DblClickInterval\": 700}}},"
      " \"user\": {\"models\": {\"VT-R700A\": {\"DblClick\": 40}}}}";
  EXPECT_EQ(import.Run(text, &message), ImportResult::REFUSED);
  EXPECT_NE(message.find("cannot write DblClick to the user hive"), std::string::npos) << message;
  RegistryValue v;
  ASSERT_TRUE(registry.Peek(M, kModel, "DblClick", &v));
  EXPECT_EQ(v.m_uDword, 20u);
  // A value that did not exist before the import is removed again, not left behind.
  EXPECT_FALSE(registry.Peek(M, kModel, "DblClickInterval", &v));
}

}  // namespace
}  // namespace kv::test
