/*
 * Returns the page the launcher's window shows during the demo as one HTML document in a raw
 * string. It has two columns: the steps the demo walks through on the left and three news cards on
 * the right.
 */
#include "tools/demo/demo_page.h"

namespace veliro::tools {

// One self-contained file (no images, fonts or scripts to fetch): the window shows it at once and
// the demo server has nothing else to serve for it.
std::string DemoPage() {
  // The raw-string delimiter HTML lets the markup hold quotes and backslashes unescaped. The body
  // fills the window with overflow hidden, so the page never scrolls, and the hero column takes
  // 1.3 shares of the flex row to the news column's 1. The step numbers come from the CSS counter
  // "step", drawn in gold circles by ::before because the list's own markers are turned off, so
  // editing or adding a step needs no renumbering. The title's gold is a gradient clipped to the
  // text over a transparent colour.
  return R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Veliro demo</title>
<style>
  html, body { margin: 0; height: 100%; }
  body {
    font-family: "DejaVu Sans", "Noto Sans", sans-serif; color: #e8e4d8;
    background: radial-gradient(ellipse at 30% 0%, #34506e 0%, #16202e 55%, #0b0f16 100%);
    overflow: hidden;
  }
  .wrap { display: flex; gap: 22px; padding: 22px 28px; box-sizing: border-box; height: 100%; }
  .hero { flex: 1.3; display: flex; flex-direction: column; justify-content: center; }
  .hero h1 {
    margin: 0; font-size: 44px; letter-spacing: 10px; font-weight: 700;
    background: linear-gradient(#f8e6a8, #c99a3c); -webkit-background-clip: text; color: transparent;
  }
  .hero .sub { margin: 6px 0 18px; color: #9fb7cf; font-size: 14px; letter-spacing: 2px; }
  .steps { list-style: none; margin: 0; padding: 0; counter-reset: step; }
  .steps li {
    counter-increment: step; position: relative; margin: 0 0 9px; padding: 7px 10px 7px 40px;
    background: rgba(255, 255, 255, 0.06); border-left: 3px solid #c99a3c; border-radius: 3px;
    font-size: 13px;
  }
  .steps li::before {
    content: counter(step); position: absolute; left: 11px; top: 6px; width: 20px; height: 20px;
    border-radius: 50%; background: #c99a3c; color: #16202e; text-align: center;
    font: bold 12px/20px sans-serif;
  }
  .news { flex: 1; display: flex; flex-direction: column; gap: 10px; justify-content: center; }
  .card {
    background: rgba(10, 16, 24, 0.72); border: 1px solid #3d5670; border-radius: 6px;
    padding: 10px 14px; box-shadow: 0 4px 14px rgba(0, 0, 0, 0.35);
  }
  .card h2 { margin: 0 0 4px; font-size: 14px; color: #f0cf7c; }
  .card p { margin: 0; font-size: 12px; line-height: 1.45; color: #c9d3dd; }
  .tag { float: right; font-size: 10px; color: #7fa6c9; }
</style>
</head>
<body>
<div class="wrap">
  <div class="hero">
    <h1>VELIRO</h1>
    <div class="sub">DEMO SERVER ON THIS MACHINE</div>
    <ol class="steps">
      <li>The launcher read its configuration from the demo server.</li>
      <li>It downloads and installs the client from two packages.</li>
      <li>It patches the client to version 1.0.1.</li>
      <li>Press <b>Start game</b>: the demo game shows what it received.</li>
    </ol>
  </div>
  <div class="news">
    <div class="card"><span class="tag">PATCH</span><h2>Version 1.0.1</h2>
      <p>The harbor map grew, the old intro is gone and there is news in data/news.txt.</p></div>
    <div class="card"><span class="tag">SERVER</span><h2>Everyone may play</h2>
      <p>The server state answers "pass" for youth hours, guardians, maintenance and opening.</p></div>
    <div class="card"><span class="tag">NOTE</span><h2>Nothing leaves this machine</h2>
      <p>Every file comes from nginx on 127.0.0.1; the client lands in the demo's own prefix.</p></div>
  </div>
</div>
</body>
</html>
)HTML";
}

}  // namespace veliro::tools
