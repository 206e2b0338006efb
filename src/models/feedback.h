/*
 * Data types for feedback threads, the messages in them and the topics they are filed under.
 * Optional members tell a missing value from an empty one; the flags and the rating have fixed
 * defaults instead. Threads and messages convert to and from JSON maps, while topics are only
 * read.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/models/abstract_model.h"

namespace mensalo {

// A plain value inside Feedback::messages. It does not derive from AbstractModel and has no update
// function, so it is read anew as a whole.
struct FeedbackMessage {
  std::optional<std::string> senderId;
  std::optional<std::string> sender;
  std::optional<std::int64_t> sendAt;
  std::optional<std::int64_t> readAt;
  std::optional<std::string> message;

  static FeedbackMessage fromMap(const Json& map);
  Json toMap() const;
};

// One feedback thread.
class Feedback : public AbstractModel {
 public:
  std::optional<std::int64_t> createdAt;
  std::optional<std::int64_t> updatedAt;
  std::optional<std::int64_t> lastReadAt;
  bool hasUnreadSenderMessages = false;
  bool hasUnreadReceiverMessages = false;
  bool done = false;
  std::optional<std::string> senderId;
  std::optional<std::string> sender;
  std::optional<std::string> receiverId;
  std::optional<std::string> receiver;
  std::optional<std::string> client;
  std::optional<std::string> costCenter;
  std::optional<std::string> costCenterId;
  // Keeps its value when the key is missing or null.
  std::optional<std::vector<FeedbackMessage>> messages;
  std::optional<std::vector<std::string>> topicIds;
  std::optional<std::vector<std::string>> topics;
  std::int64_t rating = 1;

  static Feedback fromMap(const Json& map);
  void updateFromMap(const Json& map);
  Json toMap() const;
};

// A topic a new thread can be filed under, with its sub-topics.
class FeedbackTopic : public AbstractModel {
 public:
  std::optional<std::string> name;
  // A vector may name its own class before that class is complete, which makes this tree possible.
  std::optional<std::vector<FeedbackTopic>> subTopic;

  static FeedbackTopic fromMap(const Json& map);
  void updateFromMap(const Json& map);
};

}  // namespace mensalo
