// Until the shell lands, the program shows one window that says no dossier is open.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <cstdio>

int main() {
  if (!glfwInit()) {
    std::fprintf(stderr, "Impossible d'ouvrir une fenêtre.\n");
    return 1;
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  GLFWwindow* fenetre = glfwCreateWindow(1320, 860, "Dozar Kavel", nullptr, nullptr);
  if (!fenetre) {
    std::fprintf(stderr, "Impossible d'ouvrir une fenêtre.\n");
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(fenetre);
  glfwSwapInterval(1);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui_ImplGlfw_InitForOpenGL(fenetre, true);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  while (!glfwWindowShouldClose(fenetre)) {
    glfwWaitEventsTimeout(0.5);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("principal", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::TextUnformatted("Aucun dossier ouvert.");
    ImGui::End();
    ImGui::Render();
    int l, h;
    glfwGetFramebufferSize(fenetre, &l, &h);
    glViewport(0, 0, l, h);
    glClearColor(0.96f, 0.96f, 0.96f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(fenetre);
  }
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(fenetre);
  glfwTerminate();
  return 0;
}
