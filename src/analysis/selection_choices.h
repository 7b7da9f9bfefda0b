#pragma once
// The choices the query and location windows offer for which features a run looks at (criteria)
// and what it does with the selection (method), as their option buttons number them.
namespace analysis {

constexpr int CriteriaAll = 1;
constexpr int CriteriaInside = 2;
constexpr int CriteriaOutside = 3;
constexpr int MethodNew = 1;
constexpr int MethodAdd = 2;
constexpr int MethodClear = 3;

} // namespace analysis
