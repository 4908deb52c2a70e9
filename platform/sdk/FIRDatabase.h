#pragma once
// The realtime database client, simulated: one tree of property-list values kept in the process, reached
// through references by slash-separated path. Value events of ".info/connected" report the connection
// (up, one run-loop turn after observing); transactions read a node's value, replace it with what their
// block answers and report on the main queue. Tests drop the connection and make transactions fail.
// The small value types of the client (snapshots, mutable data, transaction results) live beside it.

#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class FIRDatabase;

// A node's value at one moment; null for an absent node.
struct FIRDataSnapshot {
    std::string key;
    Value value;
};

// The value a transaction block reads and replaces.
class FIRMutableData {
public:
    explicit FIRMutableData(Value value) : value_(std::move(value)) {}
    const Value& value() const { return value_; }
    void setValue(Value value) { value_ = std::move(value); }

private:
    Value value_;
};

class FIRTransactionResult {
public:
    static FIRTransactionResult successWithValue(const FIRMutableData& data) { return {true, data.value()}; }
    static FIRTransactionResult abort() { return {false, Value()}; }
    bool isSuccess() const { return success_; }
    const Value& value() const { return value_; }

private:
    FIRTransactionResult(bool success, Value value) : success_(success), value_(std::move(value)) {}
    bool success_;
    Value value_;
};

struct FIRDatabaseError {
    int code = 0;
    std::string description;
    const std::string& localizedDescription() const { return description; }
};

enum class FIRDataEventType { Value };

class FIRDatabaseReference {
public:
    using TransactionBlock = std::function<FIRTransactionResult(FIRMutableData&)>;
    using TransactionCompletion = std::function<void(const std::optional<FIRDatabaseError>& error,
                                                     bool committed, const FIRDataSnapshot&)>;

    explicit FIRDatabaseReference(std::string path) : path_(std::move(path)) {}
    // The path from the root ("" for the root).
    const std::string& path() const { return path_; }
    // The node at the path below this one ("a/b" reaches two levels down).
    std::shared_ptr<FIRDatabaseReference> child(const std::string& pathString) const;

    // The block gets the node's value one run-loop turn from now and, for ".info/connected", every change.
    void observeEventType(FIRDataEventType type, std::function<void(const FIRDataSnapshot&)> block) const;
    // Null removes the node.
    void setValue(const Value& value) const;
    // Runs the block on the current value at once; the completion follows on the main queue.
    void runTransactionBlock(const TransactionBlock& block, TransactionCompletion completion) const;

private:
    std::string path_;
};

class FIRDatabase {
public:
    static FIRDatabase& database();
    std::shared_ptr<FIRDatabaseReference> reference() const;
    std::shared_ptr<FIRDatabaseReference> referenceWithPath(const std::string& path) const;

    bool persistenceEnabled() const;
    void setPersistenceEnabled(bool enabled);

    // The value stored at the path; null when absent.
    Value valueAtPathForTesting(const std::string& path) const;
    // Reports the new state to every ".info/connected" observer on the main queue.
    void setConnectedForTesting(bool connected);
    // The next `count` transactions fail with this description and change nothing.
    void failNextTransactionsForTesting(int count, const std::string& description);
    void resetForTesting();

    struct Impl;

private:
    FIRDatabase();
    std::unique_ptr<Impl> impl_;
    friend class FIRDatabaseReference;
};
