#pragma once

namespace mensalo::simulator {

class ServiceSimulator;

// The management figures for administrators (dashboard.json): a request that carries a progress
// id and asks for a period not calculated yet answers at once with stale figures and then
// publishes the calculation's progress on its own topic, one step every few hundred
// milliseconds, until it is done. Figures end today, as sold portions do: the days of a period
// still to come have none, and the previous period counts as many days as the current one has
// had. The switch /control/dashboard takes stale=true|false (the figures stay stale after the
// calculation) and failure=true|false (the procedure refuses).
void registerDashboardProcedures(ServiceSimulator& simulator);

}  // namespace mensalo::simulator
