/*
 * Makes the plain-text module the one CLanguageModule::Create hands out.
 */
#include "resources/TextLanguageModule.h"

namespace kv {

std::unique_ptr<CLanguageModule> CLanguageModule::Create() {
  return std::make_unique<CTextLanguageModule>();
}

}  // namespace kv
