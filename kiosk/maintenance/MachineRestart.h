#pragma once

// The end of a loading that takes effect at the machine's next start. When
// the engine runs: exception 999 (severity "I"), the engine stopped, the log
// and the journal closed. Then the database is closed, the dual-control
// panel, the other-functions menu and the report menu close (the loading
// window has closed itself before), and the machine restarts. When the
// system refuses, the database and the journal open again, the supervisor is
// told, and an engine that ran starts again.
void RestartMachineFromSupervisorWindows();
