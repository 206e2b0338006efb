#pragma once

namespace mensalo::simulator {

class ServiceSimulator;

// The customers' feedback threads and the topic tree (feedback.json). A message a customer
// sends comes back on the topic added.feedback.message, to that customer only, and a few
// seconds later the service centre's answer follows the same way.
void registerFeedbackProcedures(ServiceSimulator& simulator);

}  // namespace mensalo::simulator
