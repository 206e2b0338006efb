#pragma once

namespace mensalo::bench {

// One order tap on a five-day page of the calendar screen against an in-process backend: from the
// tap to the settled frame after the answer, the cart event and the food-day event, in the
// process's CPU time, beside one card shown anew alone; and how many cards each of the service's
// changes showed anew. Prints its figures.
void runOrderTapBench(int runs);

}  // namespace mensalo::bench
