<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name></name>
    <message id="102">
        <source>行:%ld, 列:%ld, 值:%ld        </source>
        <translation>Row: %ld, Column: %ld, Value: %ld        </translation>
    </message>
    <message id="138">
        <source>下次软件重新启动后初始化才会完成。</source>
        <translation>Initialization will be complete after the program is restarted.</translation>
    </message>
    <message id="140">
        <source>%d秒一帧</source>
        <translation>%d seconds per frame</translation>
    </message>
    <message id="141">
        <source>显示格式定义</source>
        <translation>Display Format</translation>
    </message>
    <message id="142">
        <source>系统参数配置</source>
        <translation>System Settings</translation>
    </message>
    <message id="143">
        <source>单元格格式定义</source>
        <translation>Cell Format</translation>
    </message>
    <message id="144">
        <source>WINDOWS系统版本太低！</source>
        <translation>The Windows version is too old!</translation>
    </message>
    <message id="154">
        <source>每秒%d帧</source>
        <translation>%d frames per second</translation>
    </message>
    <message id="156">
        <source>%s%s诊断报告单</source>
        <translation>%s %s Diagnostic Report</translation>
    </message>
    <message id="158">
        <source>%s号：%s</source>
        <translation>%s No.: %s</translation>
    </message>
    <message id="159">
        <source>住院号：%s</source>
        <translation>Inpatient No.: %s</translation>
    </message>
    <message id="160">
        <source>姓名：%s</source>
        <translation>Name: %s</translation>
    </message>
    <message id="162">
        <source>性别：%s</source>
        <translation>Sex: %s</translation>
    </message>
    <message id="164">
        <source>年龄：%s</source>
        <translation>Age: %s</translation>
    </message>
    <message id="166">
        <source>检查日期：%s</source>
        <translation>Study Date: %s</translation>
    </message>
    <message id="167">
        <source>部位：%s</source>
        <translation>Body Part: %s</translation>
    </message>
    <message id="168">
        <source>表现：%s</source>
        <translation>Findings: %s</translation>
    </message>
    <message id="170">
        <source>印象：%s</source>
        <translation>Impression: %s</translation>
    </message>
    <message id="175">
        <source>您确认要删除所有的标注吗？</source>
        <translation>Are you sure you want to delete all annotations?</translation>
    </message>
    <message id="183">
        <source>Seq%d</source>
        <translation>Seq%d</translation>
    </message>
    <message id="186">
        <source>DICOM图像文件(*.IMG)|*.IMG|DICOM标准文件(*.DCM)|*.DCM|JPG图像文件(*.JPG)|*.JPG|所有文件(*.*)|*.*||</source>
        <translation>DICOM Image Files (*.IMG)|*.IMG|DICOM Standard Files (*.DCM)|*.DCM|JPG Image Files (*.JPG)|*.JPG|All Files (*.*)|*.*||</translation>
    </message>
    <message id="190">
        <source>Pellicor可执行程序找不到，系统可能被破坏，请检查系统配置。</source>
        <translation>The Pellicor program cannot be found; the system may be damaged. Please check the system configuration.</translation>
    </message>
    <message id="192">
        <source>Pellicor正在忙中，请稍候执行。</source>
        <translation>Pellicor is busy. Please try again later.</translation>
    </message>
    <message id="194">
        <source>映射内存交换文件失败！！！</source>
        <translation>Mapping the memory swap file failed!!!</translation>
    </message>
    <message id="196">
        <source>打开内存交换文件失败！！！</source>
        <translation>Opening the memory swap file failed!!!</translation>
    </message>
    <message id="199">
        <source>Pellicor正在启动过程中，请稍候重新执行。</source>
        <translation>Pellicor is starting. Please try again in a moment.</translation>
    </message>
    <message id="201">
        <source>项目名称</source>
        <translation>Item Name</translation>
    </message>
    <message id="203">
        <source>顺序</source>
        <translation>Order</translation>
    </message>
    <message id="207">
        <source>窗宽</source>
        <translation>Window Width</translation>
    </message>
    <message id="209">
        <source>窗位</source>
        <translation>Window Level</translation>
    </message>
    <message id="251">
        <source>正在整理图像信息，请稍候......</source>
        <translation>Sorting image information, please wait......</translation>
    </message>
    <message id="258">
        <source>缩略图</source>
        <translation>Thumbnails</translation>
    </message>
    <message id="260">
        <source>工具栏</source>
        <translation>Toolbar</translation>
    </message>
    <message id="262">
        <source>调窗</source>
        <translation>Windowing</translation>
    </message>
    <message id="263">
        <source>默认</source>
        <translation>Default</translation>
    </message>
    <message id="265">
        <source>更多颜色...</source>
        <translation>More Colors...</translation>
    </message>
    <message id="267">
        <source>测量</source>
        <translation>Measure</translation>
    </message>
    <message id="268">
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message id="271">
        <source>分格</source>
        <translation>Layout</translation>
    </message>
    <message id="275">
        <source>电影</source>
        <translation>Cine</translation>
    </message>
    <message id="278">
        <source>缩放</source>
        <translation>Zoom</translation>
    </message>
    <message id="281">
        <source>工具</source>
        <translation>Tools</translation>
    </message>
    <message id="284">
        <source>滤镜</source>
        <translation>Filters</translation>
    </message>
    <message id="351">
        <source>OLE 程序初始化失败。请确认 OLE 库程序是正确的版本。</source>
        <translation>OLE initialization failed. Make sure that the OLE libraries are the correct version.</translation>
    </message>
    <message id="352">
        <source>Relayhouse COM对象建立失败，请重新安装系统！</source>
        <translation>Failed to create the Relayhouse COM object. Please reinstall the system!</translation>
    </message>
    <message id="353">
        <source>COM调用错误！&#13;&#10;错误码：%ld&#13;&#10;详细内容：%s</source>
        <translation>COM call error!&#13;&#10;Error code: %ld&#13;&#10;Details: %s</translation>
    </message>
    <message id="354">
        <source>命令应答超时，请检查Relayhouse，是否继续等待？</source>
        <translation>The command was not answered in time. Please check Relayhouse. Keep waiting?</translation>
    </message>
    <message id="355">
        <source>包含不合法图像，不能进行MPR重建！&#10;如要重建，图像必须满足以下条件：&#10;  相同序列；&#10;  相同层厚；&#10;  相同象素距离；&#10;  无重复图像。</source>
        <translation>The images include invalid ones; MPR reconstruction is not possible!&#10;To reconstruct, the images must be:&#10;  of the same series;&#10;  of the same slice thickness;&#10;  of the same pixel spacing;&#10;  without duplicates.</translation>
    </message>
    <message id="357">
        <source>双击此处中止</source>
        <translation>Double-click here to stop</translation>
    </message>
    <message id="364">
        <source>请选择图像保存目录：</source>
        <translation>Choose the folder to save the images in:</translation>
    </message>
    <message id="366">
        <source>请选择要转换的图像格式！</source>
        <translation>Please choose the image format to convert to!</translation>
    </message>
    <message id="368">
        <source>目录名输入错误！</source>
        <translation>The folder name is not valid!</translation>
    </message>
    <message id="370">
        <source>图像转换失败，是否转换余下的文件？</source>
        <translation>Image conversion failed. Convert the remaining files?</translation>
    </message>
    <message id="375">
        <source>图像排序</source>
        <translation>Image Sort Order</translation>
    </message>
    <message id="377">
        <source>图像分组定义</source>
        <translation>Image Group Definition</translation>
    </message>
    <message id="379">
        <source>升序</source>
        <translation>Ascending</translation>
    </message>
    <message id="381">
        <source>降序</source>
        <translation>Descending</translation>
    </message>
    <message id="389">
        <source>系统参数</source>
        <translation>System</translation>
    </message>
    <message id="390">
        <source>病人信息设置</source>
        <translation>Patient Information</translation>
    </message>
    <message id="391">
        <source>测量信息设置</source>
        <translation>Measurement Information</translation>
    </message>
    <message id="394">
        <source>照相参数</source>
        <translation>Camera</translation>
    </message>
    <message id="395">
        <source>调窗设置</source>
        <translation>Windowing</translation>
    </message>
    <message id="396">
        <source>相关信息窗口</source>
        <translation>Related Information Window</translation>
    </message>
    <message id="399">
        <source>定位线</source>
        <translation>Scout Lines</translation>
    </message>
    <message id="421">
        <source>胶片任务过大：%d个单元格中只发送了前%d个。</source>
        <translation>Film job too large: of %d cells only the first %d were sent.</translation>
    </message>
    <message id="422">
        <source>简单报告文件写入失败：%s</source>
        <translation>Writing the simple report file failed: %s</translation>
    </message>
    <message id="32771">
        <source>放大/缩小(&amp;Z)</source>
        <translation>&amp;Zoom In/Out</translation>
    </message>
    <message id="32772">
        <source>漫游(&amp;W)</source>
        <translation>Pan (&amp;W)</translation>
    </message>
    <message id="32773">
        <source>反白(&amp;N)</source>
        <translation>I&amp;nvert</translation>
    </message>
    <message id="32774">
        <source>全部恢复(&amp;I)</source>
        <translation>Restore All (&amp;I)</translation>
    </message>
    <message id="32776">
        <source>选择(&amp;S)</source>
        <translation>&amp;Select</translation>
    </message>
    <message id="32777">
        <source>直线(&amp;L)</source>
        <translation>&amp;Line</translation>
    </message>
    <message id="32778">
        <source>矩形(&amp;R)</source>
        <translation>&amp;Rectangle</translation>
    </message>
    <message id="32779">
        <source>椭圆(&amp;E)</source>
        <translation>&amp;Ellipse</translation>
    </message>
    <message id="32780">
        <source>多边形(&amp;P)</source>
        <translation>&amp;Polygon</translation>
    </message>
    <message id="32781">
        <source>圆角矩形(&amp;O)</source>
        <translation>R&amp;ounded Rectangle</translation>
    </message>
    <message id="32782">
        <source>文字(&amp;T)</source>
        <translation>&amp;Text</translation>
    </message>
    <message id="32783">
        <source>箭头(&amp;A)</source>
        <translation>&amp;Arrow</translation>
    </message>
    <message id="32784">
        <source>每屏一幅(&amp;O)</source>
        <translation>&amp;One per Screen</translation>
    </message>
    <message id="32785">
        <source>每屏四幅(&amp;F)</source>
        <translation>&amp;Four per Screen</translation>
    </message>
    <message id="32786">
        <source>每屏九幅(&amp;N)</source>
        <translation>&amp;Nine per Screen</translation>
    </message>
    <message id="32787">
        <source>自定义格式(&amp;D)...</source>
        <translation>Custom Format (&amp;D)...</translation>
    </message>
    <message id="32788">
        <source>全部显示(&amp;A)</source>
        <translation>Show &amp;All</translation>
    </message>
    <message id="32789">
        <source>图像(&amp;I)</source>
        <translation>&amp;Image</translation>
    </message>
    <message id="32790">
        <source>单元格(&amp;F)</source>
        <translation>Cell (&amp;F)</translation>
    </message>
    <message id="32791">
        <source>全部(&amp;A)</source>
        <translation>&amp;All</translation>
    </message>
    <message id="32792">
        <source>删除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message id="32793">
        <source>合并所选图像(&amp;B)</source>
        <translation>Com&amp;bine Selected Images</translation>
    </message>
    <message id="32794">
        <source>取消(&amp;C)</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message id="32795">
        <source>删除标注(&amp;D)&#9;Del</source>
        <translation>&amp;Delete Annotation&#9;Del</translation>
    </message>
    <message id="32796">
        <source>格式(&amp;D)...</source>
        <translation>Format (&amp;D)...</translation>
    </message>
    <message id="32797">
        <source>病人信息设置(&amp;P)...</source>
        <translation>&amp;Patient Information Settings...</translation>
    </message>
    <message id="32798">
        <source>标注格式设置(&amp;A)...</source>
        <translation>&amp;Annotation Format Settings...</translation>
    </message>
    <message id="32799">
        <source>统一放大比例(&amp;A)</source>
        <translation>Same Zoom for &amp;All</translation>
    </message>
    <message id="32800">
        <source>统一图像位置(&amp;P)</source>
        <translation>Same Image &amp;Position</translation>
    </message>
    <message id="32801">
        <source>统一窗值(&amp;W)</source>
        <translation>Same &amp;Window Values</translation>
    </message>
    <message id="32820">
        <source>测量工具栏(&amp;M)</source>
        <translation>&amp;Measurement Toolbar</translation>
    </message>
    <message id="32822">
        <source>全屏显示(&amp;F)&#9;ESC</source>
        <translation>&amp;Full Screen&#9;ESC</translation>
    </message>
    <message id="32825">
        <source>标准窗A</source>
        <translation>Standard Window A</translation>
    </message>
    <message id="32826">
        <source>标准窗B</source>
        <translation>Standard Window B</translation>
    </message>
    <message id="32827">
        <source>标准窗C</source>
        <translation>Standard Window C</translation>
    </message>
    <message id="32828">
        <source>标准窗D</source>
        <translation>Standard Window D</translation>
    </message>
    <message id="32829">
        <source>标准窗E</source>
        <translation>Standard Window E</translation>
    </message>
    <message id="32830">
        <source>设置标准窗</source>
        <translation>Set Standard Windows</translation>
    </message>
    <message id="32833">
        <source>简单报告(&amp;R)...</source>
        <translation>Simple &amp;Report...</translation>
    </message>
    <message id="32840">
        <source>标准窗工具栏(&amp;W)</source>
        <translation>Standard &amp;Window Toolbar</translation>
    </message>
    <message id="32845">
        <source>全部删除(&amp;C)</source>
        <translation>Delete All (&amp;C)</translation>
    </message>
    <message id="32848">
        <source>图像排序(&amp;S)...</source>
        <translation>Image &amp;Sort Order...</translation>
    </message>
    <message id="32849">
        <source>组定义(&amp;D)...</source>
        <translation>Group &amp;Definition...</translation>
    </message>
    <message id="32850">
        <source>原始图像(&amp;E)</source>
        <translation>Original Imag&amp;es</translation>
    </message>
    <message id="32851">
        <source>组(G)</source>
        <translation>Groups</translation>
    </message>
    <message id="32853">
        <source>复制组(&amp;C)</source>
        <translation>&amp;Copy Group</translation>
    </message>
    <message id="32854">
        <source>输出选中图像(&amp;A)</source>
        <translation>Output Selected Images (&amp;A)</translation>
    </message>
    <message id="32856">
        <source>病人信息(&amp;P)</source>
        <translation>&amp;Patient Information</translation>
    </message>
    <message id="32857">
        <source>标尺(&amp;R)</source>
        <translation>&amp;Ruler</translation>
    </message>
    <message id="32858">
        <source>角度(&amp;G)</source>
        <translation>An&amp;gle</translation>
    </message>
    <message id="32861">
        <source>输出到报告(&amp;C)</source>
        <translation>Output to Report (&amp;C)</translation>
    </message>
    <message id="32862">
        <source>播放(&amp;B)</source>
        <translation>Play (&amp;B)</translation>
    </message>
    <message id="32864">
        <source>停止(&amp;S)</source>
        <translation>&amp;Stop</translation>
    </message>
    <message id="32865">
        <source>下一帧(&amp;N)</source>
        <translation>&amp;Next Frame</translation>
    </message>
    <message id="32866">
        <source>上一帧(&amp;V)</source>
        <translation>Pre&amp;vious Frame</translation>
    </message>
    <message id="32867">
        <source>第一帧(&amp;T)</source>
        <translation>Firs&amp;t Frame</translation>
    </message>
    <message id="32868">
        <source>最后一帧(&amp;E)</source>
        <translation>Last Fram&amp;e</translation>
    </message>
    <message id="32869">
        <source>反转(&amp;P)</source>
        <translation>Reverse (&amp;P)</translation>
    </message>
    <message id="32870">
        <source>向左旋转90度(&amp;L)</source>
        <translation>Rotate 90° &amp;Left</translation>
    </message>
    <message id="32871">
        <source>向右旋转90度(&amp;R)</source>
        <translation>Rotate 90° &amp;Right</translation>
    </message>
    <message id="32872">
        <source>左右镜像(&amp;H)</source>
        <translation>Mirror Left-Rig&amp;ht</translation>
    </message>
    <message id="32873">
        <source>上下镜像(&amp;V)</source>
        <translation>Mirror Top-Bottom (&amp;V)</translation>
    </message>
    <message id="32883">
        <source>保留窗值A</source>
        <translation>Kept Window A</translation>
    </message>
    <message id="32884">
        <source>保留窗值B</source>
        <translation>Kept Window B</translation>
    </message>
    <message id="32885">
        <source>保留窗值C</source>
        <translation>Kept Window C</translation>
    </message>
    <message id="32899">
        <source>全部叠加信息(&amp;O)</source>
        <translation>All &amp;Overlay Information</translation>
    </message>
    <message id="32900">
        <source>直方图</source>
        <translation>Histogram</translation>
    </message>
    <message id="32901">
        <source>伪彩(&amp;D)...</source>
        <translation>Pseu&amp;do Color...</translation>
    </message>
    <message id="32903">
        <source>缩略图栏(&amp;I)</source>
        <translation>Thumbnail Bar (&amp;I)</translation>
    </message>
    <message id="32904">
        <source>综合工具栏(&amp;D)</source>
        <translation>Combined Toolbar (&amp;D)</translation>
    </message>
    <message id="32905">
        <source>默认窗宽/位(&amp;W)</source>
        <translation>Default &amp;Window Width/Level</translation>
    </message>
    <message id="32906">
        <source>自适应缩放比率(&amp;Z)</source>
        <translation>&amp;Zoom to Fit</translation>
    </message>
    <message id="32917">
        <source>调窗(&amp;D)</source>
        <translation>Win&amp;dowing</translation>
    </message>
    <message id="32920">
        <source>放大镜(&amp;G)</source>
        <translation>Ma&amp;gnifier</translation>
    </message>
    <message id="32921">
        <source>放大时实时平滑</source>
        <translation>Smooth While Magnifying</translation>
    </message>
    <message id="32924">
        <source>开始重建(&amp;B)</source>
        <translation>&amp;Begin Reconstruction</translation>
    </message>
    <message id="32926">
        <source>结束重建(&amp;E)</source>
        <translation>&amp;End Reconstruction</translation>
    </message>
    <message id="32929">
        <source>显示模式(&amp;M)</source>
        <translation>Display &amp;Mode</translation>
    </message>
    <message id="32931">
        <source>调窗时直接刷新</source>
        <translation>Refresh Directly While Windowing</translation>
    </message>
    <message id="32933">
        <source>裁剪(&amp;C)</source>
        <translation>&amp;Crop</translation>
    </message>
    <message id="32934">
        <source>导出整幅图像(H)...</source>
        <translation>Export Whole Image...</translation>
    </message>
    <message id="32935">
        <source>导出裁剪图像(C)...</source>
        <translation>Export Cropped Image...</translation>
    </message>
    <message id="32938">
        <source>一行两列</source>
        <translation>One Row, Two Columns</translation>
    </message>
    <message id="32939">
        <source>背景颜色设置(E)...</source>
        <translation>Background Color...</translation>
    </message>
    <message id="32940">
        <source>复制原始图像(&amp;R)</source>
        <translation>Copy &amp;Raw Image</translation>
    </message>
    <message id="32941">
        <source>动态图像分解(&amp;M)...</source>
        <translation>Split &amp;Multi-frame Image...</translation>
    </message>
    <message id="32943">
        <source>设置(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message id="32944">
        <source>通过DICOM相机照相(&amp;D)</source>
        <translation>Film Through &amp;DICOM Camera</translation>
    </message>
    <message id="32966">
        <source>初始化默认值(&amp;F)</source>
        <translation>Restore De&amp;fault Values</translation>
    </message>
    <message id="32968">
        <source>系统参数配置(&amp;C)...</source>
        <translation>System &amp;Configuration...</translation>
    </message>
    <message id="32969">
        <source>DSA数字减影(&amp;S)...</source>
        <translation>DSA Digital &amp;Subtraction...</translation>
    </message>
    <message id="32970">
        <source>多帧重建(&amp;T)</source>
        <translation>Mul&amp;ti-frame Reconstruction</translation>
    </message>
    <message id="32971">
        <source>合并当前屏(&amp;S)</source>
        <translation>Combine Current &amp;Screen</translation>
    </message>
    <message id="32973">
        <source>输出当前图像(&amp;I)</source>
        <translation>Output Current &amp;Image</translation>
    </message>
    <message id="32974">
        <source>输出当前屏幕(&amp;S)</source>
        <translation>Output Current &amp;Screen</translation>
    </message>
    <message id="32976">
        <source>下一幅(&amp;N)</source>
        <translation>&amp;Next Image</translation>
    </message>
    <message id="32977">
        <source>上一幅(&amp;P)</source>
        <translation>&amp;Previous Image</translation>
    </message>
    <message id="32978">
        <source>上一屏(&amp;U)</source>
        <translation>Previo&amp;us Screen</translation>
    </message>
    <message id="32979">
        <source>下一屏(&amp;D)</source>
        <translation>Next Screen (&amp;D)</translation>
    </message>
    <message id="32980">
        <source>第一幅(&amp;F)</source>
        <translation>&amp;First Image</translation>
    </message>
    <message id="32981">
        <source>最后一幅(&amp;E)</source>
        <translation>Last Imag&amp;e</translation>
    </message>
    <message id="32982">
        <source>看图</source>
        <translation>View Images</translation>
    </message>
    <message id="32983">
        <source>报告</source>
        <translation>Report</translation>
    </message>
    <message id="32984">
        <source>选择新病人(&amp;N)</source>
        <translation>Choose &amp;New Patient</translation>
    </message>
    <message id="32986">
        <source>会诊单(&amp;S)</source>
        <translation>Consultation &amp;Sheet</translation>
    </message>
    <message id="32988">
        <source>初步诊断</source>
        <translation>Preliminary Diagnosis</translation>
    </message>
    <message id="32989">
        <source>显/隐扫描定位线(Q)</source>
        <translation>Show/Hide Scout Lines</translation>
    </message>
    <message id="32990">
        <source>定位线窗口(&amp;L)</source>
        <translation>Scout &amp;Line Window</translation>
    </message>
    <message id="33007">
        <source>设置定位线间隔(&amp;V)</source>
        <translation>Set Scout Line Inter&amp;val</translation>
    </message>
    <message id="33009">
        <source>图像消隐(&amp;U)...</source>
        <translation>Image Sh&amp;utter...</translation>
    </message>
    <message id="33010">
        <source>定位图像(&amp;L)</source>
        <translation>&amp;Localizer Image</translation>
    </message>
    <message id="57344">
        <source>Pictorium</source>
        <translation>Pictorium</translation>
    </message>
    <message id="57601">
        <source>打开(&amp;O)...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message id="57603">
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message id="57604">
        <source>另存为(&amp;A)...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message id="57606">
        <source>打印设置(&amp;R)...</source>
        <translation>P&amp;rint Setup...</translation>
    </message>
    <message id="57607">
        <source>打印(&amp;P)...</source>
        <translation>&amp;Print...</translation>
    </message>
    <message id="57609">
        <source>打印预览(&amp;V)</source>
        <translation>Print Pre&amp;view</translation>
    </message>
    <message id="57634">
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message id="57635">
        <source>剪切(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message id="57665">
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message id="59392">
        <source>标准工具栏(&amp;T)</source>
        <translation>Standard &amp;Toolbar</translation>
    </message>
    <message id="59393">
        <source>状态栏(&amp;S)</source>
        <translation>&amp;Status Bar</translation>
    </message>
    <message id="61715">
        <source>请输入一个介于 %d 和 %d 之间的整数。</source>
        <translation>Please enter an integer between %d and %d.</translation>
    </message>
</context>
</TS>
