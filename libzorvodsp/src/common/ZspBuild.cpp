// Placeholder translation unit so that the library always has one object.
namespace zsp { int BuildMarker() { return 1; } }
