#pragma once
// A language module: translations of a program's texts in a file named in language.ini,
// laid over the built-in string table. On Linux it is a strings file in the source-text
// format; on Windows a resource-only DLL whose string table (and dialog templates) the
// program uses from then on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/StringTable.h"

namespace kv {

class CLanguageModule {
 public:
  virtual ~CLanguageModule() = default;

  // Loads the module at `path` and lays its texts over `table`, ids in `fixed` excepted.
  // 0, or a system error code with the table left as it was and nothing kept loaded.
  virtual uint32_t Load(const std::string& path, CStringTable& table,
                        const std::vector<CStringTable::IdRange>& fixed) = 0;
  // Lets go of the module: the program's own resources are used again.
  virtual void Unload() = 0;

  // The kind of module this system's programs use.
  static std::unique_ptr<CLanguageModule> Create();
};

}  // namespace kv
