#include "app/ToneApp.h"
#include "platform/Resources.h"
#include "res/Resources.h"

namespace {

sylmor::CToneApp theApp;

}  // namespace

int main(int argc, char** argv)
{
    sylmor::platform::SetResources(&sylmor::res::Resources());
    return sylmor::platform::RunApplication(theApp, argc, argv);
}
