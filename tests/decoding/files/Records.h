#pragma once

// The record that a run keeps on its files, for the tests that read it, put it or hand-make it.

#include "decoding/files/FileRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

// The record on the file at path, if it has one of ours.
std::optional<TFileRecord> RecordOn(const std::string& path);
void PutRecord(const std::string& path, const TFileRecord& record);

// Whether the file system of folder keeps user attributes.
bool HasUserAttributes(const std::string& folder);

#define SKIP_WITHOUT_USER_ATTRIBUTES(dir)                                                          \
    if (!HasUserAttributes((dir).Path()))                                                          \
    GTEST_SKIP() << "the temporary folder's file system keeps no user attributes"

// A number as a record stores it: seven bits a byte, the lowest first.
std::string StoredNumber(std::uint64_t value);
