#include "app/ui/SonvaleApp.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    SonvaleApp::chooseSceneGraph();
    SonvaleApp app;
    return app.run();
}
