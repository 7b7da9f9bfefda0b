#pragma once
// The stored shortest route and network files of a layer, as far as the layer table needs them.
namespace model {

// Empties layer i's stored route: piece count 0, route length 0, no pieces.
void ClearShortestPath(long i);
// Sets the route's piece count to 0 (the pieces stay allocated) and closes the layer's .net and
// .ntx file numbers. Closing a number that is not open is harmless.
void CloseNetwork(long i);

} // namespace model
