#pragma once

#include <gtkmm/box.h>

#include <memory>
#include <string>

namespace mensalo {

class ServiceProvider;

// A page of the program, named by its key. Most screens need the tenant, the settings or the
// services to build, so the content is built once the screen first sits below a ServiceProvider.
class Screen : public Gtk::Box {
 public:
  explicit Screen(std::string key);
  ~Screen() override;

  const std::string& key() const { return key_; }
  // Whether the screen is in a window now (later steps of a wait check this).
  bool mounted() const;
  bool attached() const { return attached_; }

 protected:
  // Called once, when the screen first sits below a ServiceProvider.
  virtual void onAttached(ServiceProvider& provider) { (void)provider; }
  // A token that expires with the screen, for callbacks that may outlive it.
  std::weak_ptr<bool> aliveToken() const { return alive_; }

 private:
  void checkAttached();

  std::string key_;
  bool attached_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
