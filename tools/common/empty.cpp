// Keeps the shared tool library non-empty before the first writer lands.
namespace qal_tools_anchor { int anchor = 0; }
