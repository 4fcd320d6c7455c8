#pragma once
// The one error and precision policy of every call into Boost.Math made by
// the worksheet functions, and the guard that turns the library's errors
// into the #NUM! of the cell being evaluated.
//
// Doubles are computed as doubles (no promotion to long double, so results
// do not depend on the platform's long double), discrete quantiles round
// outwards, and domain errors, poles, overflows and failures to converge
// throw: a distribution asked for a value it does not have answers #NUM!
// for that cell only and never ends the calculation of the workbook.

#include <boost/math/policies/policy.hpp>
#include <boost/math/policies/error_handling.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSValueStack.h"

namespace xls {

using TXLSBoostPolicy = boost::math::policies::policy<
    boost::math::policies::promote_double<false>, boost::math::policies::promote_float<false>,
    boost::math::policies::discrete_quantile<boost::math::policies::integer_round_outwards>,
    boost::math::policies::domain_error<boost::math::policies::throw_on_error>,
    boost::math::policies::pole_error<boost::math::policies::throw_on_error>,
    boost::math::policies::overflow_error<boost::math::policies::throw_on_error>,
    boost::math::policies::evaluation_error<boost::math::policies::throw_on_error>,
    boost::math::policies::rounding_error<boost::math::policies::throw_on_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::denorm_error<boost::math::policies::ignore_error>,
    boost::math::policies::indeterminate_result_error<boost::math::policies::ignore_error>>;

// Runs ACompute and answers its value, or false when the library reported an
// error (the caller pushes #NUM!). Only the library's exceptions are caught:
// the engine's own (an exhausted stack) pass on.
template <class TCompute>
bool BoostCompute(TCompute&& ACompute, double& AResult) {
  try {
    AResult = ACompute();
    return true;
  } catch (const std::domain_error&) {
  } catch (const std::overflow_error&) {
  } catch (const std::underflow_error&) {
  } catch (const boost::math::evaluation_error&) {
  } catch (const boost::math::rounding_error&) {
  }
  return false;
}

// Pushes the value ACompute answers; #NUM! for a library error, an infinity
// or a NaN. A probability below the smallest normal double is 0, as cells
// hold no subnormal numbers.
template <class TCompute>
void PushBoost(TValueStack& AStack, TCompute&& ACompute) {
  double result = 0.0;
  if (BoostCompute(ACompute, result))
    AStack.Push(std::fabs(result) < std::numeric_limits<double>::min() ? 0.0 : result);
  else
    AStack.Push(errNum);
}

}  // namespace xls
