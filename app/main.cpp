#include "app/ui/SonvaleApp.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    SonvaleApp::prepareProcess();
    QGuiApplication application(argc, argv);
    SonvaleApp app;
    return app.run();
}
