#pragma once

#include "src/models/invoice.h"
#include "src/screens/screen.h"

namespace mensalo {

// Shows and saves the PDF of one invoice.
class InvoiceViewerScreen : public Screen {
 public:
  explicit InvoiceViewerScreen(Invoice invoice);

  const Invoice invoice;
};

}  // namespace mensalo
