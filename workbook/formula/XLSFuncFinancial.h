#pragma once
// The financial worksheet functions: the annuity family (PV, FV, NPER, PMT,
// RATE, IPMT, PPMT, ISPMT), the cash-flow functions (NPV, IRR, MIRR, XNPV,
// XIRR), the depreciation functions (SLN, SYD, DB, DDB, VDB) and ACCRINT.
// Each reads its arguments from the value stack, last argument first, and
// leaves exactly one result (see XLSFunctionDispatch.h for the call).
//
// The rules they share:
// - Number arguments read as the value stack's conversion does; a payment
//   type other than 0 means payments at the start of each period.
// - A result that is not finite (an overflowing power, a rate of -1 in a
//   division) is #NUM!.
// - The solvers (RATE, IRR, XIRR) never raise: a series they cannot solve,
//   a root they do not reach within their step limit or a series without
//   both a positive and a negative flow gives #NUM!. Their work is bounded
//   by the length of the series times a fixed number of steps.

#include <vector>

#include "workbook/formula/XLSFunctionDispatch.h"

namespace xls {

// PV, FV, NPER, PMT and RATE by the call's id; RATE takes a starting guess
// as its sixth argument (default 0.1).
void DoAnnuity(TXLSFuncCall& ACall);
// IPMT(rate, per, nper, pv [, fv [, type]]) and PPMT with the same
// arguments: the interest and the principal part of one payment; a period
// outside 1 … nper is #NUM!.
void DoIpmt(TXLSFuncCall& ACall);
void DoPpmt(TXLSFuncCall& ACall);
// ISPMT(rate, per, nper, pv): the interest of a period of a loan repaid in
// equal principal parts; nper 0 is #DIV/0!.
void DoIspmt(TXLSFuncCall& ACall);
// NPV(rate, value1, ...): the present value of the flows at the ends of
// periods 1, 2, …; a rate of -1 is #DIV/0!.
void DoNpv(TXLSFuncCall& ACall);
// IRR(values [, guess]) and MIRR(values, finance rate, reinvest rate).
void DoIrr(TXLSFuncCall& ACall);
void DoMirr(TXLSFuncCall& ACall);
// XNPV(rate, values, dates) and XIRR(values, dates [, guess]): flows at
// dates, discounted by years of 365 days from the first date.
void DoXnpv(TXLSFuncCall& ACall);
void DoXirr(TXLSFuncCall& ACall);
// The depreciations: SLN straight line, SYD sum of years' digits, DB fixed
// declining balance, DDB double (or factor) declining balance, VDB the
// declining balance over a span of periods switching to straight line.
void DoSln(TXLSFuncCall& ACall);
void DoSyd(TXLSFuncCall& ACall);
void DoDb(TXLSFuncCall& ACall);
void DoDdb(TXLSFuncCall& ACall);
void DoVdb(TXLSFuncCall& ACall);
// ACCRINT(issue, first interest, settlement, rate, par, frequency [,
// basis]): the interest accrued from issue to settlement.
void DoAccrint(TXLSFuncCall& ACall);

// ---- The solvers (shared with the tests and benchmarks).

// The rate at which the flows (the first at time 0, one period apart) have
// a present value of 0, by Newton's method from AGuess; false when there is
// none to be found (no sign change, no convergence).
bool InternalRate(const std::vector<double>& AFlows, double AGuess, double& ARate);

}  // namespace xls
