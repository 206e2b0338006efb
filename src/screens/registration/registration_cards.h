#pragma once

#include <functional>
#include <memory>
#include <string>

#include "src/config/tenant.h"
#include "src/screens/registration/registration_wizard_state.h"

namespace Gtk {
class Box;
class Button;
class CheckButton;
class ComboBoxText;
class Label;
class Widget;
}  // namespace Gtk

namespace mensalo {

class AppLocalizations;
class DateFormField;
class FormTextField;

// The cards on the wizard's steps. They read and write the wizard's state; text fields edit the
// state's texts, which only the submit copies into the record (check boxes, the shop limit and
// the client group write the record themselves).
class RegistrationCards {
 public:
  struct Hooks {
    std::function<void()> findSchool;
    std::function<void()> findClientGroup;
    // The contract check box changed.
    std::function<void()> contractChanged;
    std::function<void(const std::string& fileName)> downloadFile;
    // The language dates are written in.
    std::function<std::string()> languageCode;
  };

  RegistrationCards(RegistrationWizardState& state, Tenant tenant,
                    std::shared_ptr<const AppLocalizations> l10n, std::string legalNotice,
                    Hooks hooks);
  ~RegistrationCards();

  Gtk::Widget* requiredFieldInfo();
  Gtk::Widget* schoolInfoCard();
  Gtk::Widget* clientInfoCard();
  Gtk::Widget* invoiceCard();
  Gtk::Widget* bankCard();
  // Null when the options list no documents.
  Gtk::Widget* filesCard();
  Gtk::Widget* contractCard();

  // After the school or group changed: the institution card's tiles.
  void refreshSchoolInfo();
  // Before the contract step is shown: the summary of what was typed.
  void refreshContractSummary();
  // The summary as shown (markup removed).
  std::string contractSummaryText() const;

  // The text of the group tile's title, the select message of the tenant.
  std::string groupLabel() const;
  // The chip id field's label: the options' own text, else the catalogue's ("Nummer").
  static std::string chipIdLabel(const RegistrationInformation& options,
                                 const AppLocalizations* l10n);
  bool groupRequired() const;
  // What the focus goes to when a step's check fails without a field message: the group tile of
  // the institution card and the mandate of the bank card (null before they are built).
  Gtk::Widget* groupTile() const { return groupTile_; }
  Gtk::Widget* mandate() const { return mandate_; }

 private:
  std::string text(std::string (AppLocalizations::*message)() const) const;
  Gtk::Widget* cardTitle(const std::string& title) const;
  FormTextField* field(Gtk::Box& column, FormGroup& form, const std::string& name,
                       std::string& value, const std::string& label, bool required,
                       std::string (AppLocalizations::*emptyMessage)() const);
  void buildSchoolTiles();
  void onRemarkChanged();
  void updateBankFields();
  std::string summaryMarkup() const;
  std::string formatDate(const std::optional<date::year_month_day>& day) const;

  RegistrationWizardState& state_;
  Tenant tenant_;
  std::shared_ptr<const AppLocalizations> l10n_;
  std::string legalNotice_;
  Hooks hooks_;
  Gtk::Box* schoolTiles_ = nullptr;
  Gtk::Widget* groupTile_ = nullptr;
  Gtk::Widget* mandate_ = nullptr;
  FormTextField* remark_ = nullptr;
  Gtk::Box* bankFields_ = nullptr;
  Gtk::Label* summary_ = nullptr;
};

}  // namespace mensalo
