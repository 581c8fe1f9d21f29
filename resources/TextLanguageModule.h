#pragma once
// A language module that is a strings file: nothing stays loaded once its texts are read.
#include "resources/LanguageModule.h"

namespace kv {

class CTextLanguageModule : public CLanguageModule {
 public:
  uint32_t Load(const std::string& path, CStringTable& table,
                const std::vector<CStringTable::IdRange>& fixed) override {
    return table.LoadModule(path, fixed);
  }
  void Unload() override {}
};

}  // namespace kv
