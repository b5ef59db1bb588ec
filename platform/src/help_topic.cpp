#include <cstdio>
#include <string>

#include "platform/message_box.h"
#include "platform/paths.h"

namespace plat {

std::string HelpTopicUrl(std::string_view helpFile, std::uint32_t context) {
  // The host path is UTF-8; every byte outside the unreserved characters
  // and "/" is written as %XX, so spaces ("Program Files") and non-ASCII
  // names survive.
  std::string url = "file://";
  for (const unsigned char c : HostPath(helpFile)) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      url += escaped;
    }
  }
  return url + "#ctx-" + std::to_string(context);
}

}  // namespace plat
