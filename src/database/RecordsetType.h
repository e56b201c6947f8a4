#pragma once

// A forward-only recordset is a snapshot read once from first to last: it moves only forward
// and keeps no rows it has passed.
enum class RecordsetType { Table = 1, Dynaset = 2, Snapshot = 4, ForwardOnly = 8 };
enum class EditModeType { None = 0, InProgress = 1, Add = 2 };
