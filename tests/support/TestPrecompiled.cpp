// The one file of a test folder's precompiled-header target: the header is
// made for it and reused by the folder's test files and program.
