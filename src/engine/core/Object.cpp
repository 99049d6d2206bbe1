/*
 * Numbers objects from 1 and nulls their shared cell on destruction, so surviving handles read
 * absent.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace eng {
namespace {
std::atomic<uint64_t> sNextInstanceId{1};
}

Object::Object()
    : mInstanceId(sNextInstanceId.fetch_add(1)), mCell(std::make_shared<Object*>(this)) {}

Object::~Object() {
    *mCell = nullptr;
}

}  // namespace eng
