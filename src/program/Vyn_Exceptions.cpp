#include "Vyn_Exceptions.h"

TVynExceptions* gExceptions = nullptr;

TVynExceptions::TVynExceptions() = default;
TVynExceptions::~TVynExceptions() = default;
void TVynExceptions::LoadTranslation() {}
void TVynExceptions::LogFolderReady(const std::string&) {}
void TVynExceptions::LogFolderClosed() {}
void TVynExceptions::HandleCurrentException() {}
