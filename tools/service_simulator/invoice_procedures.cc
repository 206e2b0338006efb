/*
 * Makes up a customer's monthly documents from the few settings in invoices.json and serves them
 * as a filtered list and as PDF files. Registration reads the settings once into an Invoices
 * object that both handlers share. The documents themselves are not stored: both handlers build
 * them afresh, counting back from the current month, and then filter by accounting day or look for
 * one id. Which customer is meant comes from the authid of the call, not from its arguments. Day
 * boundaries are midnights in Berlin, held as milliseconds since 1970.
 */
#include "invoice_procedures.h"

#include <date/date.h>
#include <date/tz.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

#include "mensalo/async/scheduler.h"
#include "simulator.h"

namespace mensalo::simulator {

namespace {

using Reply = std::shared_ptr<wamp::LocalRouter::Reply>;
using Millis = std::chrono::sys_time<std::chrono::milliseconds>;

// The zone is looked up once, at the first call; the pointer belongs to the time zone library and
// must not be freed.
const date::time_zone* berlin() {
  static const date::time_zone* zone = date::locate_zone("Europe/Berlin");
  return zone;
}

std::int64_t startOfDay(date::year_month_day day) {
  auto local = date::local_days(day);
  // Midnight in Berlin falls on the day before in UTC: 2024-07-01 gives 2024-06-30T22:00Z. With
  // choose::earliest, to_sys returns a result instead of throwing where a local time occurs twice
  // or not at all.
  auto sys = berlin()->to_sys(local, date::choose::earliest);
  return std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
}

std::string dayText(date::year_month_day d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(d.year()),
                static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
  return text;
}

std::string germanDate(date::year_month_day d) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u.%02u.%04d", static_cast<unsigned>(d.day()),
                static_cast<unsigned>(d.month()), static_cast<int>(d.year()));
  return text;
}

std::string euros(double amount) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", amount);
  std::string s = text;
  auto dot = s.find('.');
  // A locale whose printf already writes a decimal comma leaves no dot to replace.
  if (dot != std::string::npos) s[dot] = ',';
  return s + " \u20AC";
}

std::optional<std::int64_t> parseInstant(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  std::istringstream in(value.get<std::string>());
  Millis instant;
  const std::string text = value.get<std::string>();
  // A closing Z is matched as a letter, while %z reads a numeric offset and takes it off, so
  // 2024-07-01T00:00:00+0200 and 2024-06-30T22:00:00Z give the same instant. Text that does not
  // fit the chosen pattern sets the fail state and ends as nullopt.
  if (!text.empty() && text.back() == 'Z') {
    in >> date::parse("%FT%TZ", instant);
  } else {
    in >> date::parse("%FT%T%z", instant);
  }
  if (in.fail()) return std::nullopt;
  return instant.time_since_epoch().count();
}

// One document in two forms: map is the entry sent in the list, lines the text of its PDF.
// accountingDay repeats the date as a number for sorting and filtering.
struct Document {
  Json map;
  std::int64_t accountingDay = 0;  // start of the accounting date in Berlin
  std::vector<std::string> lines;
};

struct Recipient {
  std::string number;
  std::string name;
  std::string street;
  std::string city;
  // These defaults are repeated as fallbacks in registerInvoiceProcedures, which assigns the
  // fields; change both together.
  int years = 3;
  double portionsPerMonth = 16;
  double price = 4.35;
};

struct Invoices {
  Json company;
  std::map<std::string, Recipient> customers;

  // The customer's documents up to last month, newest first.
  std::vector<Document> documents(const Recipient& c) const {
    auto now = Millis(std::chrono::milliseconds(Scheduler::current().now()));
    // The change to local time must come before the cut to a day: 22:30 UTC on 30 June is already
    // 1 July in Berlin, and the newest invoice depends on that month.
    date::year_month_day today(date::floor<date::days>(berlin()->to_local(now)));
    date::year_month current = today.year() / today.month();
    std::vector<Document> result;
    int seq = 0;
    // Runs from the oldest month to last month; the current month gets no invoice. Three years are
    // 36 months less three Augusts, so 33 invoices.
    for (int back = c.years * 12; back >= 1; --back) {
      date::year_month month = current - date::months(back);
      if (month.month() == date::August) continue;  // school holidays: no meals
      date::year_month_day first = month / 1;
      date::year_month_day issued = (month + date::months(1)) / 3;
      ++seq;
      // Since 7 and 10 share no factor, ten invoices in a row get ten different factors from 0.85
      // to 1.12. For seq 1 it is 1.06, which turns 16 portions into 16.96, rounded to 17.
      double variation = 0.85 + 0.03 * static_cast<double>((seq * 7) % 10);
      int portions = static_cast<int>(std::round(c.portionsPerMonth * variation));
      // Times 107 is the price with 7 % tax in cents, rounded before the division: 17 portions at
      // 4.35 give 7912.65, so 79.13.
      double gross = std::round(portions * c.price * 107) / 100;
      char number[32];
      // The year is that of issue, the month that of the meals: December 2024, issued on 3 January
      // 2025, is numbered 2025-...-12. The buffer holds customer numbers of up to 23 characters; a
      // longer one would cut off the month that keeps the numbers apart.
      std::snprintf(number, sizeof number, "%04d-%s-%02u", static_cast<int>(issued.year()),
                    c.number.c_str(), static_cast<unsigned>(month.month()));
      result.push_back(document(c, "invoice", number, issued, first, (month + date::months(1)) / 1,
                                gross,
                                std::to_string(portions) + " Mittagessen zu je " + euros(c.price)));
      if (month.month() == date::July) {
        char credit[32];
        std::snprintf(credit, sizeof credit, "G%04d-%s", static_cast<int>(issued.year()),
                      c.number.c_str());
        // Two meals with tax in cents: 2 times 107 is 214, so a price of 4.35 gives 9.31.
        result.push_back(document(c, "credit", credit, issued, first, (month + date::months(1)) / 1,
                                  std::round(c.price * 214) / 100, "2 abbestellte Mittagessen"));
      }
      // The invoice before the newest is the one left unpaid. Issued on the 3rd of last month, it
      // is followed by a reminder dated the 17th. In October this month is August, skipped above,
      // so there is no reminder.
      if (back == 2) {
        date::year_month_day due = date::sys_days(issued) + date::days(14);
        result.push_back(document(c, "reminder", std::string("M-") + number, due, first,
                                  (month + date::months(1)) / 1, gross,
                                  "Offener Betrag der Rechnung " + std::string(number)));
      }
    }
    // Stable, so that a July invoice stays ahead of the credit note issued on the same day.
    std::stable_sort(result.begin(), result.end(), [](const Document& a, const Document& b) {
      return a.accountingDay > b.accountingDay;
    });
    return result;
  }

  // The period ends before toExclusive. For July that is 1 August: accountingTo becomes the last
  // millisecond of 31 July, and the printed period ends on 31 July. A credit keeps a positive
  // grossPrice, so its type must tell it from a charge.
  Document document(const Recipient& c, const std::string& type, const std::string& number,
                    date::year_month_day issued, date::year_month_day from,
                    date::year_month_day toExclusive, double gross, const std::string& item) const {
    Document d;
    d.accountingDay = startOfDay(issued);
    d.map = {{"id", "invoice/" + c.number + "/" + number},
             {"type", type},
             {"invoiceNumber", number},
             {"accountingDate", dayText(issued)},
             {"accountingFrom", startOfDay(from)},
             {"accountingTo", startOfDay(toExclusive) - 1},
             {"grossPrice", gross}};
    const std::string title = type == "credit"     ? "Gutschrift"
                              : type == "reminder" ? "Zahlungserinnerung"
                                                   : "Rechnung";
    date::year_month_day last = date::sys_days(toExclusive) - date::days(1);
    d.lines = {title + " " + number,
               company.value("name", ""),
               company.value("street", "") + ", " + company.value("city", ""),
               "",
               c.name,
               c.street,
               c.city,
               "",
               "Kundennummer: " + c.number,
               "Datum: " + germanDate(issued),
               "Leistungszeitraum: " + germanDate(from) + " - " + germanDate(last),
               "",
               item,
               "Gesamtbetrag (inkl. 7 % USt.): " + euros(gross)};
    if (type == "reminder") {
      d.lines.push_back("");
      d.lines.push_back("Bitte begleichen Sie den Betrag innerhalb von 7 Tagen.");
    }
    return d;
  }
};

void invalid(const Reply& reply, const std::string& message) {
  reply->error("wamp.error.invalid_argument", Json::array(), Json{{"userMessage", message}});
}

// UTF-8 to the PDF's WinAnsi text, escaped for a literal string.
std::string pdfText(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t cp = c;
    std::size_t len = 1;
    // The length checks keep a sequence cut off at the end of the text from being read past it;
    // its bytes are then taken singly. The euro sign, E2 82 AC, gives 0x20AC.
    if (c >= 0xF0 && i + 3 < utf8.size()) {
      cp = ((c & 0x07u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) | ((utf8[i + 2] & 0x3Fu) << 6) |
           (utf8[i + 3] & 0x3Fu);
      len = 4;
    } else if (c >= 0xE0 && i + 2 < utf8.size()) {
      cp = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
      len = 3;
    } else if (c >= 0xC0 && i + 1 < utf8.size()) {
      cp = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
      len = 2;
    }
    i += len;
    unsigned char byte = cp == 0x20AC ? 0x80 : cp < 0x100 ? static_cast<unsigned char>(cp) : '?';
    // An unescaped bracket or backslash could end the string early or change its meaning. Octal
    // codes have three digits, so that a digit following in the text is not read as part of them.
    if (byte == '(' || byte == ')' || byte == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(byte));
    } else if (byte < 0x20 || byte >= 0x7F) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      out += octal;
    } else {
      out.push_back(static_cast<char>(byte));
    }
  }
  return out;
}

}  // namespace

wamp::Bytes simplePdf(const std::vector<std::string>& lines) {
  // Draws a coloured bar between side margins of 56 points (595 - 2 * 56 = 483), then sets the
  // fill back to black for the text.
  std::string content = "0.2 0.35 0.3 rg 56 792 483 3 re f 0 g\n";
  double y = 760;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    char head[64];
    std::snprintf(head, sizeof head, "BT /%s %d Tf 56 %.0f Td (", i == 0 ? "F2" : "F1",
                  i == 0 ? 18 : 11, y);
    content += head + pdfText(lines[i]) + ") Tj ET\n";
    // The second line stands at 730 and the others follow 16 points apart. No further page is
    // begun, so the 47th line, at 10, is the last on the sheet.
    y -= i == 0 ? 30 : 16;
  }
  // The position in this list fixes the object number, index 0 being object 1. The references such
  // as "6 0 R" rely on it, so a new object belongs at the end.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R "
      "/F2 5 0 R >> >> /Contents 6 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, since the table needs the byte where its number starts;
    // the first is at 15, after the two header lines.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[24];
    // An entry must be exactly 20 bytes, which is why a space stands before the line break.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return wamp::Bytes(pdf.begin(), pdf.end());
}

void registerInvoiceProcedures(ServiceSimulator& simulator) {
  Json data = readJson(simulator.dataDir() + "/invoices.json");
  auto invoices = std::make_shared<Invoices>();
  invoices->company = data.value("company", Json::object());
  // Kept in a variable because items() refers to the object, which has to outlive the loop.
  const Json customers = data.value("customers", Json::object());
  for (const auto& [number, c] : customers.items()) {
    Recipient customer;
    customer.number = number;
    customer.name = c.value("name", "");
    customer.street = c.value("street", "");
    customer.city = c.value("city", "");
    customer.years = c.value("years", 3);
    customer.portionsPerMonth = c.value("portionsPerMonth", 16.0);
    customer.price = c.value("price", 4.35);
    invoices->customers[number] = customer;
  }
  auto& router = *simulator.router();

  router.registerProcedure(ServiceSimulator::topic("get.caller.invoices"),
                           [invoices](const wamp::LocalRouter::CallContext& call, Reply reply) {
                             auto from = parseInstant(call.kwargs.value("from", Json()));
                             auto to = parseInstant(call.kwargs.value("to", Json()));
                             if (!from || !to)
                               return invalid(reply, "Bitte geben Sie einen gültigen Zeitraum an.");
                             Json list = Json::array();
                             // A caller without an entry in the data gets an empty list, not an
                             // error.
                             auto customer = invoices->customers.find(call.authid);
                             if (customer != invoices->customers.end()) {
                               for (const auto& d : invoices->documents(customer->second)) {
                                 // Both ends count. The day is compared as its midnight in Berlin,
                                 // so a range starting later on the 3rd misses an invoice of the
                                 // 3rd.
                                 if (d.accountingDay >= *from && d.accountingDay <= *to)
                                   list.push_back(d.map);
                               }
                             }
                             reply->result(list);
                           });

  router.registerProcedure(ServiceSimulator::topic("get.caller.invoice.as.file"),
                           [invoices](const wamp::LocalRouter::CallContext& call, Reply reply) {
                             auto id = call.kwargs.find("id");
                             if (id == call.kwargs.end() || !id->is_string()) {
                               return invalid(reply, "Bitte geben Sie eine Rechnung an.");
                             }
                             auto customer = invoices->customers.find(call.authid);
                             if (customer != invoices->customers.end()) {
                               // The search covers the caller's own documents, built again with
                               // the same rules as the list, so an id from the list is found here.
                               for (const auto& d : invoices->documents(customer->second)) {
                                 if (d.map["id"] == *id)
                                   return reply->resultPayload(simplePdf(d.lines));
                               }
                             }
                             // Another customer's document is as unknown as one that does not
                             // exist.
                             reply->error(
                                 ServiceSimulator::topic("error.invoice.not.found"), Json::array(),
                                 Json{{"userMessage", "Die Rechnung wurde nicht gefunden."}});
                           });
}

}  // namespace mensalo::simulator
