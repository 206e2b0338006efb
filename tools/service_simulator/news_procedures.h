#pragma once

namespace mensalo::simulator {

class ServiceSimulator;

// The news for signed-in customers (news.json): HTML texts, an English translation and pictures
// from data/news/, sent as a data URL or as bare Base64 as the item says.
void registerNewsProcedures(ServiceSimulator& simulator);

}  // namespace mensalo::simulator
