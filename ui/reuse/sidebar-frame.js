// Wiring of the side-bar page frame (sidebar-frame.css): below 768 px the
// menu button in the top bar opens the side bar, and a click anywhere
// outside it closes it again.
export function setupSidebarFrame({ sidebar = document.getElementById('sidebar'), button = document.getElementById('menu-btn') } = {}) {
  if (!sidebar || !button) return;
  const setOpen = (open) => {
    sidebar.classList.toggle('open', open);
    button.setAttribute('aria-expanded', String(open));
  };
  button.addEventListener('click', (event) => {
    event.stopPropagation();
    setOpen(!sidebar.classList.contains('open'));
  });
  document.addEventListener('click', (event) => {
    if (sidebar.classList.contains('open') && !sidebar.contains(event.target)) setOpen(false);
  });
}
