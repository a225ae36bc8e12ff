/*
 * Builds a single line ending in a newline, with the commit part added only when its string is not
 * empty.
 */
#include <string>

#include "build_version.h"
#include "platform/host/options/options.h"

namespace platform::host {

std::string VersionText(const std::string& program_name) {
  std::string text = program_name + " (" PAGEDEMOS_NAME ") " PAGEDEMOS_VERSION;
  if (*PAGEDEMOS_COMMIT) text += ", commit " PAGEDEMOS_COMMIT;
  return text + '\n';
}

}  // namespace platform::host
