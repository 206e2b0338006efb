#pragma once

namespace mensalo::simulator {

class ServiceSimulator;

// The management figures for administrators (dashboard.json): a request that carries a progress
// id and asks for a period not calculated yet answers at once with stale figures and then
// publishes the calculation's progress on its own topic, one step every few hundred
// milliseconds, until it is done. The switch /control/dashboard takes stale=true|false (the
// figures stay stale after the calculation) and failure=true|false (the procedure refuses).
void registerDashboardProcedures(ServiceSimulator& simulator);

}  // namespace mensalo::simulator
