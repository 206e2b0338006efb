/*
 * Records in one process-wide flag that the start-up hook ran, and answers at once.
 */
#include "src/services/orientation_service.h"

namespace mensalo {
namespace {
bool g_applied = false;
}

Future<void> OrientationService::applyForDevice() {
  g_applied = true;
  return Future<void>::ready();
}

bool OrientationService::applied() {
  return g_applied;
}

}  // namespace mensalo
