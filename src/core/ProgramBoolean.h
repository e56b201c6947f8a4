#pragma once

// The program's Boolean values in stored data and in the results of its operations.
constexpr int kTrue = -1;
constexpr int kFalse = 0;

constexpr int ToProgramBoolean(bool value) {
    return value ? kTrue : kFalse;
}
