// The message of an expected failure, for the GoogleTest suites.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace vastrel::testing {

// The message of the failure that `call` raises, which must be of `Kind`;
// "" and a failed test when it raises none or another kind.
template <typename Kind, typename Call>
std::string FailureMessage(Call call) {
  try {
    call();
  } catch (const Kind& failure) {
    return failure.what();
  } catch (const std::exception& failure) {
    ADD_FAILURE() << "wrong kind of failure: " << failure.what();
    return {};
  }
  ADD_FAILURE() << "no failure";
  return {};
}

}  // namespace vastrel::testing
