#pragma once

#include <memory>
#include <string>

#include <libsecret/secret.h>

#include "mensalo/embedding/method_channel.h"

namespace mensalo::plugins {

inline constexpr const char* kStorageSchemaName = "org.example.mensalo.Storage";
inline constexpr const char* kSecureStorageError = "secure_storage_error";

// Text values in the desktop's Secret Service, one item per key under the schema's "key"
// attribute. "read" {key} -> text or null; "write" {key, value} -> null; "delete" {key} -> null;
// "readAll" {} -> {key: value}. Every call runs on the main loop through libsecret's async API;
// a Secret Service failure answers the error "secure_storage_error", never "no value".
class SecureStoragePlugin : public std::enable_shared_from_this<SecureStoragePlugin> {
 public:
  // Tests pass a schema name of their own so that their items stay apart.
  explicit SecureStoragePlugin(std::string schemaName = kStorageSchemaName);
  void handle(const std::string& method, const embedding::Json& arguments,
              std::shared_ptr<embedding::MethodResult> result);

  const SecretSchema* schema() const { return &schema_; }

 private:
  std::string schemaName_;
  SecretSchema schema_{};
};

}  // namespace mensalo::plugins
