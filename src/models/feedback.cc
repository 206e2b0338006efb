/*
 * Reads feedback threads, their messages and the topics from JSON maps, and writes threads and
 * messages back. The fromMap functions of Feedback and FeedbackTopic start from a default object
 * and call updateFromMap, which can also refresh an existing one. Reading and writing use the same
 * keys, so a key added to one side belongs in the other too.
 */
#include "src/models/feedback.h"

namespace mensalo {
FeedbackMessage FeedbackMessage::fromMap(const Json& map) {
  MapReader r(map);
  FeedbackMessage message;
  message.senderId = r.text("senderId");
  message.sender = r.text("sender");
  message.sendAt = r.wholeNumber("sendAt");
  message.readAt = r.wholeNumber("readAt");
  message.message = r.text("message");
  return message;
}

Json FeedbackMessage::toMap() const {
  Json map = Json::object();
  putIfSet(map, "senderId", senderId);
  putIfSet(map, "sender", sender);
  putIfSet(map, "sendAt", sendAt);
  putIfSet(map, "readAt", readAt);
  putIfSet(map, "message", message);
  return map;
}

Feedback Feedback::fromMap(const Json& map) {
  Feedback feedback;
  feedback.updateFromMap(map);
  return feedback;
}

// Overwrites the fields with what the map holds, so a map with few keys clears the optional ones
// it leaves out. The messages are the exception.
void Feedback::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  createdAt = r.wholeNumber("createdAt");
  updatedAt = r.wholeNumber("updatedAt");
  lastReadAt = r.wholeNumber("lastReadAt");
  // A missing flag reads as false, which is what lets toMap leave false flags out.
  hasUnreadSenderMessages = r.boolean("hasUnreadSenderMessages").value_or(false);
  hasUnreadReceiverMessages = r.boolean("hasUnreadReceiverMessages").value_or(false);
  done = r.boolean("done").value_or(false);
  senderId = r.text("senderId");
  sender = r.text("sender");
  receiverId = r.text("receiverId");
  receiver = r.text("receiver");
  client = r.text("client");
  costCenter = r.text("costCenter");
  costCenterId = r.text("costCenterId");
  keepRecordList(messages, r, "messages");
  topicIds = r.texts("topicIds");
  topics = r.texts("topics");
  // A map without a rating sets it back to 1, the same value a new Feedback starts with.
  rating = r.wholeNumber("rating").value_or(1);
}

Json Feedback::toMap() const {
  Json map = AbstractModel::toMap();
  putIfSet(map, "createdAt", createdAt);
  putIfSet(map, "updatedAt", updatedAt);
  putIfSet(map, "lastReadAt", lastReadAt);
  if (hasUnreadSenderMessages) map["hasUnreadSenderMessages"] = true;
  if (hasUnreadReceiverMessages) map["hasUnreadReceiverMessages"] = true;
  if (done) map["done"] = true;
  // These texts are written when set, an empty text included.
  putIfSet(map, "senderId", senderId);
  putIfSet(map, "sender", sender);
  putIfSet(map, "receiverId", receiverId);
  putIfSet(map, "receiver", receiver);
  putIfSet(map, "client", client);
  putIfSet(map, "costCenter", costCenter);
  putIfSet(map, "costCenterId", costCenterId);
  // An empty list is written as an empty array, while an unset one leaves the key out, so the two
  // stay distinct.
  if (messages.has_value()) {
    Json list = Json::array();
    for (const auto& message : *messages)
      list.push_back(message.toMap());
    map["messages"] = std::move(list);
  }
  putIfSet(map, "topicIds", topicIds);
  putIfSet(map, "topics", topics);
  map["rating"] = rating;
  return map;
}

FeedbackTopic FeedbackTopic::fromMap(const Json& map) {
  FeedbackTopic topic;
  topic.updateFromMap(map);
  return topic;
}

void FeedbackTopic::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  name = r.text("name");
  // Sub-topics are read by the same fromMap, so the nesting is followed as deep as the map goes.
  subTopic = r.records<FeedbackTopic>("subTopic", FeedbackTopic::fromMap);
}

}  // namespace mensalo
