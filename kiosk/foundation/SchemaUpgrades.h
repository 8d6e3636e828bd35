#pragma once

#include <QString>

#include <functional>
#include <map>

class Database;

// The steps that bring an older database to the current schema: the step
// under version N takes a file of version N to N + 1. Database::open runs
// every step a file needs inside one transaction.
using SchemaUpgradeStep = std::function<bool(Database &, QString *error)>;
const std::map<int, SchemaUpgradeStep> &schemaUpgradeSteps();
