#pragma once

namespace mensalo::simulator {

class ServiceSimulator;

// The public help entries of the app (help.json), by target, in pages of offset and count.
void registerHelpProcedures(ServiceSimulator& simulator);

}  // namespace mensalo::simulator
