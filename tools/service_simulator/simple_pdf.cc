/*
 * Builds a one-page PDF from a title and text lines, entirely in memory. The text is first turned
 * into drawing commands, since the content object must state its length; then the objects are
 * joined while their byte offsets are noted for the cross-reference table at the end.
 */
#include "simple_pdf.h"

#include <cstdio>

namespace mensalo::simulator {

namespace {

// UTF-8 to the PDF's WinAnsi encoding, as a literal string's body.
std::string pdfText(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = c;
    std::size_t length = 1;
    if (c >= 0xF0) {
      length = 4;
    } else if (c >= 0xE0) {
      length = 3;
    } else if (c >= 0xC0) {
      length = 2;
    }
    if (length > 1) {
      // The mask strips the length bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
      // for four.
      cp = c & (0xFF >> (length + 1));
      for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += length;
    // From 0x80 to 0x9F WinAnsi differs from Unicode, so the euro sign, the dash and the quotation
    // marks are mapped singly. What has no mapping stays a question mark.
    unsigned byte = '?';
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      byte = static_cast<unsigned>(cp);
    } else if (cp == 0x20AC) {
      byte = 0x80;
    } else if (cp == 0x2013) {
      byte = 0x96;
    } else if (cp == 0x201E) {
      byte = 0x84;
    } else if (cp == 0x201C) {
      byte = 0x93;
    }
    if (byte == '(' || byte == ')' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte >= 0x80 || byte < 0x20) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      out += octal;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace

wamp::Bytes simplePdf(const std::string& title, const std::vector<std::string>& lines) {
  std::string content = "BT /F1 16 Tf 56 786 Td (" + pdfText(title) + ") Tj ET\n";
  int y = 750;
  for (const auto& line : lines) {
    content += "BT /F2 11 Tf 56 " + std::to_string(y) + " Td (" + pdfText(line) + ") Tj ET\n";
    // Lines are not wrapped and no second page follows: the 42nd line, at 12, is the last on the
    // sheet.
    y -= 18;
  }
  // Object numbers follow from the order here, and the references between the objects depend on
  // it. F1 is the bold font of the title, F2 the regular one.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R "
      "/F2 5 0 R >> >> /Contents 6 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    // Holds the fixed 20 bytes of an entry and the closing zero.
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return wamp::Bytes(pdf.begin(), pdf.end());
}

}  // namespace mensalo::simulator
