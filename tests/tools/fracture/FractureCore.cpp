// The fracture tool is a standalone executable; its geometry core is compiled into this test
// suite directly so the tests check the very code that made the committed meshes.
#include "../../../tools/fracture/Convex.cpp"
#include "../../../tools/fracture/Fracture.cpp"
#include "../../../tools/fracture/Shapes.cpp"
