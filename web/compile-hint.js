//# allFunctionsCalledOnLoad
// Put at the top of kestrune-web.js when it is linked (web/CMakeLists.txt); page.js says why.
