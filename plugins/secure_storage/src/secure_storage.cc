/*
 * Starts an asynchronous libsecret call for each storage request and answers from its callback.
 * The handler packs the plug-in, the answer and the attributes into one heap object, whose
 * ownership travels through libsecret's user data pointer to the callback, which answers and frees
 * it. Reading everything takes two steps with the same object: first the service is obtained, then
 * a search on it collects the items. Bad arguments throw before ownership is given away, so
 * nothing is left behind.
 */
#include "mensalo/secure_storage/secure_storage.h"

#include "mensalo/plugins/arguments.h"

namespace mensalo::plugins {
namespace {

constexpr const char* kKeyAttribute = "key";

// What an async libsecret call needs until its callback: the plug-in (whose schema it uses),
// the call's answer and the attributes it was made with.
struct PendingCall {
  // Holding the plug-in keeps its schema, and the name text the schema points to, alive until the
  // callback has run.
  std::shared_ptr<SecureStoragePlugin> plugin;
  std::shared_ptr<MethodResult> result;
  // Owned by this object. Left empty for readAll, so that the search is narrowed by the schema
  // alone and not by a key.
  GHashTable* attributes = nullptr;

  PendingCall(std::shared_ptr<SecureStoragePlugin> p, std::shared_ptr<MethodResult> r)
      : plugin(std::move(p)),
        result(std::move(r)),
        attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free)) {}
  ~PendingCall() { g_hash_table_unref(attributes); }
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;

  // The table frees its keys and values with g_free, so both go in as g_strdup copies. The check
  // comes first: after a throw the table is unchanged.
  void setKey(const std::string& key) {
    // Attributes are C texts: "a\0b" would silently address the item of "a".
    if (key.find('\0') != std::string::npos) throw ArgumentError("'key' holds a zero byte");
    g_hash_table_insert(attributes, g_strdup(kKeyAttribute), g_strdup(key.c_str()));
  }
};

// Takes back ownership of the call data in a libsecret callback.
std::unique_ptr<PendingCall> adopt(gpointer data) {
  // Each callback calls this before anything else, so that every return path frees the call data
  // exactly once.
  return std::unique_ptr<PendingCall>(static_cast<PendingCall*>(data));
}

// Answers the Secret Service's failure and tells whether there was one.
bool answeredFailure(PendingCall& call, GError* error) {
  // By GLib's convention a set error means that the finish function returned no result, so callers
  // can return at once with nothing to free. The error's message is used before the error itself
  // is released here.
  if (error == nullptr) return false;
  call.result->error(kSecureStorageError, error->message,
                     Json{{"domain", g_quark_to_string(error->domain)}, {"code", error->code}});
  g_error_free(error);
  return true;
}

void onLookedUp(GObject*, GAsyncResult* asyncResult, gpointer data) {
  auto call = adopt(data);
  GError* error = nullptr;
  gchar* value = secret_password_lookup_finish(asyncResult, &error);
  if (answeredFailure(*call, error)) return;
  // A null value without an error means that no item has this key. A stored empty text is not null
  // and is answered as "".
  if (value == nullptr) {
    call->result->success(nullptr);
    return;
  }
  // Copied first, because secret_password_free wipes and releases libsecret's buffer.
  std::string text(value);
  secret_password_free(value);
  call->result->success(std::move(text));
}

void onStored(GObject*, GAsyncResult* asyncResult, gpointer data) {
  auto call = adopt(data);
  GError* error = nullptr;
  // The returned flag is not needed: a failed store sets the error, which decides the answer.
  secret_password_store_finish(asyncResult, &error);
  if (answeredFailure(*call, error)) return;
  call->result->success(nullptr);
}

void onCleared(GObject*, GAsyncResult* asyncResult, gpointer data) {
  auto call = adopt(data);
  GError* error = nullptr;
  // "Nothing was stored under that key" is no failure of a delete.
  secret_password_clear_finish(asyncResult, &error);
  if (answeredFailure(*call, error)) return;
  call->result->success(nullptr);
}

// Builds the key-to-text object from the found items. An item without a key attribute or without a
// text secret is left out, and of several items with the same key the first in the list wins: "a"
// -> "1" followed by "a" -> "2" gives {"a": "1"}.
void onSearched(GObject* source, GAsyncResult* asyncResult, gpointer data) {
  auto call = adopt(data);
  GError* error = nullptr;
  GList* items = secret_service_search_finish(SECRET_SERVICE(source), asyncResult, &error);
  if (answeredFailure(*call, error)) return;
  Json all = Json::object();
  for (GList* node = items; node != nullptr; node = node->next) {
    auto* item = SECRET_ITEM(node->data);
    GHashTable* attributes = secret_item_get_attributes(item);
    const auto* key = static_cast<const char*>(g_hash_table_lookup(attributes, kKeyAttribute));
    SecretValue* secret = secret_item_get_secret(item);
    // Gives null for a secret whose content type is not plain text. The text belongs to the
    // secret, so it is used before the unref below.
    const char* text = secret != nullptr ? secret_value_get_text(secret) : nullptr;
    if (key != nullptr && text != nullptr && !all.contains(key)) all[key] = text;
    if (secret != nullptr) secret_value_unref(secret);
    g_hash_table_unref(attributes);
  }
  // Drops the list together with the reference it holds on each item.
  g_list_free_full(items, g_object_unref);
  call->result->success(std::move(all));
}

void onService(GObject*, GAsyncResult* asyncResult, gpointer data) {
  auto call = adopt(data);
  GError* error = nullptr;
  SecretService* service = secret_service_get_finish(asyncResult, &error);
  if (answeredFailure(*call, error)) return;
  // ALL returns more than the first match, UNLOCK opens locked items, and LOAD_SECRETS fetches the
  // values, without which onSearched would find no secret in the items.
  const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                                    SECRET_SEARCH_LOAD_SECRETS);
  // Argument evaluation order is unspecified: release() may run first and empty the smart pointer,
  // so the other arguments go through this raw pointer. The handler's calls below do the same.
  PendingCall* raw = call.get();
  secret_service_search(service, raw->plugin->schema(), raw->attributes, flags, nullptr, onSearched,
                        call.release());
  // The running search holds its own reference on the service, so this one can go.
  g_object_unref(service);
}

}  // namespace

SecureStoragePlugin::SecureStoragePlugin(std::string schemaName)
    : schemaName_(std::move(schemaName)) {
  // Points into this object's own string, so the object must stay where it was built for as long
  // as the schema is in use.
  schema_.name = schemaName_.c_str();
  schema_.flags = SECRET_SCHEMA_NONE;
  schema_.attributes[0] = {kKeyAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
  // The entry with a null name ends the attribute list.
  schema_.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
}

void SecureStoragePlugin::handle(const std::string& method, const Json& arguments,
                                 std::shared_ptr<MethodResult> result) {
  answerGuarded(result, [&] {
    // shared_from_this() needs the plug-in to be owned by a shared_ptr. Until release() the
    // unique_ptr owns the call, so a throwing argument check or an unknown method frees it here.
    auto call = std::make_unique<PendingCall>(shared_from_this(), result);
    if (method == "read") {
      call->setKey(requireString(arguments, "key"));
      PendingCall* raw = call.get();
      secret_password_lookupv(&schema_, raw->attributes, nullptr, onLookedUp, call.release());
    } else if (method == "write") {
      const std::string key = requireString(arguments, "key");
      const std::string value = requireString(arguments, "value");
      // The Secret Service stores C texts: a zero byte would silently cut the value short.
      if (value.find('\0') != std::string::npos) throw ArgumentError("'value' holds a zero byte");
      call->setKey(key);
      // Only a readable name for the item: key "token" is labelled "Mensalo: token". Lookups go by
      // the attribute, not by the label.
      const std::string label = "Mensalo: " + key;
      PendingCall* raw = call.get();
      secret_password_storev(&schema_, raw->attributes, SECRET_COLLECTION_DEFAULT, label.c_str(),
                             value.c_str(), nullptr, onStored, call.release());
    } else if (method == "delete") {
      call->setKey(requireString(arguments, "key"));
      PendingCall* raw = call.get();
      secret_password_clearv(&schema_, raw->attributes, nullptr, onCleared, call.release());
    } else if (method == "readAll") {
      secret_service_get(SECRET_SERVICE_NONE, nullptr, onService, call.release());
    } else {
      result->notImplemented();
    }
  });
}

}  // namespace mensalo::plugins
