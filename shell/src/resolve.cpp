#include "resolve.h"

#include "content_type.h"

namespace zelvor {

Result<Located> locate(const Bundle& bundle, std::string_view target) {
  for (const std::string& key : candidateKeys(target)) {
    if (const Bundle::Entry* entry = bundle.find(key)) {
      return Located{entry, contentTypeOf(soughtName(target), entry->signatureType)};
    }
  }
  return fail(ErrorKind::NotFound, "not found: " + soughtName(target));
}

Result<Served> resolve(const Bundle& bundle, std::string_view target) {
  auto located = locate(bundle, target);
  if (!located) return std::unexpected(located.error());
  auto body = bundle.read(*located->entry);
  if (!body) return std::unexpected(body.error());
  return Served{std::string(located->entry->key), std::move(*body), std::string(located->contentType)};
}

}  // namespace zelvor
